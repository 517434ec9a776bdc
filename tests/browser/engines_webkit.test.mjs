// The core of the browser suite in WebKit, WebKitGTK's MiniBrowser driven by
// WebKitWebDriver in a virtual X screen (engines_core.mjs, engines.mjs): the stand-in
// for Safari on a Mac, an iPhone and an iPad, whose engine it shares.
import { coreCases, storageCases } from './engines_core.mjs';

coreCases('webkit');
storageCases('webkit');
