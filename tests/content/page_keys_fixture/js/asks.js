// SPDX-License-Identifier: Apache-2.0
// A page module that asks for one text that exists and one that does not.
import { TEXTS } from '../texts.js';

export const shown = [TEXTS.title, TEXTS.no_such_text];
