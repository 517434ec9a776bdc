// SPDX-License-Identifier: Apache-2.0
// The log benchmarks' command line: options as --NAME=VALUE, and the site's folder
// (the one argument that is not an option; build-web/site by default), which the
// browser tests' harness finds in BORAMSOL_SITE.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

export function logBenchArgs(args = process.argv.slice(2)) {
  const option = (name, fallback) => {
    const found = args.find((a) => a.startsWith(`--${name}=`));
    return found ? found.slice(name.length + 3) : fallback;
  };
  const numbers = (name, fallback) => option(name, fallback).split(',').map(Number);
  const siteArg = args.find((a) => !a.startsWith('--'));
  process.env.BORAMSOL_SITE = path.resolve(siteArg || process.env.BORAMSOL_SITE || path.join(REPO, 'build-web', 'site'));
  return { option, numbers };
}
