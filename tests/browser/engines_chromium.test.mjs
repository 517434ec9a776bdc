// SPDX-License-Identifier: Apache-2.0
// The core of the browser suite in Chromium, through the same cases as Firefox and
// WebKit (engines_core.mjs, engines.mjs), for comparing the engines.
import { coreCases, storageCases } from './engines_core.mjs';

coreCases('chromium');
storageCases('chromium');
