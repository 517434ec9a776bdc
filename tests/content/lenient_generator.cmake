# SPDX-License-Identifier: Apache-2.0
# A generator of the game's facts that reads nothing and never fails: the spoil check
# must find it out (tests/content/SpoilFacts.cmake).
