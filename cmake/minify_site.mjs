// Writes the site's copies of the page's scripts and style sheets without their
// comments and layout, so that a first visit downloads less; the readable sources
// stay in web/ (cmake/WebSite.cmake).
//
//   node cmake/minify_site.mjs EMSCRIPTEN_ROOT SOURCE TARGET [SOURCE TARGET ...]
//
// A script (.js) is read with the acorn that Emscripten's own JavaScript optimiser
// uses and printed by the terser that Emscripten bundles (EMSCRIPTEN_ROOT/
// third_party/terser; on Debian acorn is found through NODE_PATH=/usr/share/nodejs,
// as for emcc), with the names of its local variables, functions and parameters
// shortened. Nothing else is renamed: a script's top-level names, every property
// name and every global stay as they are, since the page and the game reach each
// other through them (Module, window.__pellamGameUi, window.__pellamCanvasMetrics).
// No code is rewritten or dropped, and the result is read back and compared with
// the source node by node (sameProgram) before it is written.
//
// A style sheet (.css) loses its comments, the indentation and blank lines; every
// other space stays (one for each run), so that no selector or value changes.
// Any other file is copied as it is. A target is rewritten only when its bytes
// change, so the compressed copies made after it are not made again for nothing.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { isRunAsScript, writeIfChanged } from './site_files.mjs';

// Debian's folder of Node.js modules, which holds acorn (node-acorn) for its emcc.
const DEBIAN_MODULES = '/usr/share/nodejs';

// The acorn and terser of the Emscripten at `root`, looked up from its tools/ folder
// as its optimiser does (then NODE_PATH), else acorn from Debian's module folder.
// terser() loads terser afresh: it counts the letters of every script it shortens
// in a table of its own module, so one loaded once would name a script's locals
// after the scripts before it.
export function loadTools(root) {
  const require = createRequire(path.join(path.resolve(root), 'tools', 'acorn-optimizer.js'));
  let acorn;
  try {
    acorn = require('acorn');
  } catch (error) {
    if (error.code !== 'MODULE_NOT_FOUND') throw error;
    acorn = require(path.join(DEBIAN_MODULES, 'acorn'));
  }
  const terserFile = require.resolve('../third_party/terser');
  const terser = () => {
    delete require.cache[terserFile];
    return require(terserFile);
  };
  terser();   // there, or an error now
  return { acorn, terser };
}

// The Emscripten whose emcc is on PATH (emcc may be a link to its wrapper).
export function findEmscripten() {
  if (process.env.EMSCRIPTEN) return process.env.EMSCRIPTEN;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const emcc = path.join(dir, 'emcc');
    if (fs.existsSync(emcc)) return path.dirname(fs.realpathSync(emcc));
  }
  throw new Error('emcc is not on PATH (set EMSCRIPTEN to the folder of Emscripten)');
}

function parse(acorn, text) {
  return acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script' });
}

// ---- Comparing two programs that may differ only in the names of local bindings.

const FUNCTIONS = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);

function children(node) {
  const list = [];
  for (const [key, value] of Object.entries(node)) {
    if (key === 'loc' || key === 'range') continue;
    if (Array.isArray(value)) {
      for (const v of value) if (v && typeof v.type === 'string') list.push(v);
    } else if (value && typeof value.type === 'string') {
      list.push(value);
    }
  }
  return list;
}

// The identifiers a binding pattern declares.
function patternNames(pattern, out) {
  if (!pattern) return;
  switch (pattern.type) {
    case 'Identifier': out.add(pattern.name); break;
    case 'ObjectPattern':
      for (const p of pattern.properties) patternNames(p.type === 'RestElement' ? p.argument : p.value, out);
      break;
    case 'ArrayPattern': for (const e of pattern.elements) patternNames(e, out); break;
    case 'RestElement': patternNames(pattern.argument, out); break;
    case 'AssignmentPattern': patternNames(pattern.left, out); break;
    default: break;
  }
}

// Every name that is declared somewhere below the top level of the script (in a
// function, a block or a catch clause): only those may be shortened.
function localNames(program) {
  const names = new Set();
  const walk = (node, topLevel) => {
    if (FUNCTIONS.has(node.type)) {
      if (node.type !== 'FunctionDeclaration' || !topLevel) patternNames(node.id, names);
      for (const p of node.params) patternNames(p, names);
      walk(node.body, false);
      for (const p of node.params) walk(p, false);
      return;
    }
    if (node.type === 'VariableDeclaration' && !topLevel) {
      for (const d of node.declarations) patternNames(d.id, names);
    }
    if ((node.type === 'ClassDeclaration' && !topLevel) || node.type === 'ClassExpression') {
      patternNames(node.id, names);
    }
    if (node.type === 'CatchClause') patternNames(node.param, names);
    const stillTop = topLevel && (node.type === 'Program' || node.type === 'VariableDeclaration' ||
      node.type === 'VariableDeclarator');
    for (const child of children(node)) walk(child, stillTop);
  };
  walk(program, true);
  return names;
}

const IGNORED = new Set(['start', 'end', 'loc', 'range', 'raw', 'shorthand']);

function keyName(key) {
  return key.type === 'Identifier' ? key.name : key.type === 'Literal' ? String(key.value) : null;
}

// Whether `after` is `before` with only local names changed; throws, naming the
// first difference, when it is not.
export function sameProgram(before, after) {
  const locals = localNames(before);
  const fail = (what, a) => {
    throw new Error(`the minified script differs from its source at offset ${a.start}: ${what}`);
  };
  const same = (a, b, asProperty) => {
    if (a === null || b === null || a === undefined || b === undefined) {
      if (a !== b) fail('a part is missing', a || b);
      return;
    }
    if (a.type !== b.type) {
      // A property name may be printed with or without quotes.
      if (asProperty && keyName(a) !== null && keyName(a) === keyName(b)) return;
      fail(`${a.type} became ${b.type}`, a);
    }
    if (a.type === 'Identifier') {
      if (a.name !== b.name && (asProperty || !locals.has(a.name))) fail(`the name ${a.name} became ${b.name}`, a);
      return;
    }
    if (a.type === 'Literal') {
      const value = (n) => (n.regex ? `/${n.regex.pattern}/${n.regex.flags}` : n.bigint ?? n.value);
      if (!Object.is(value(a), value(b))) fail(`the literal ${a.raw} became ${b.raw}`, a);
      return;
    }
    if (a.type === 'TemplateElement') {
      if (a.value.cooked !== b.value.cooked) fail('a template\'s text changed', a);
      return;
    }
    const keys = new Set([...Object.keys(a), ...Object.keys(b)].filter((k) => !IGNORED.has(k)));
    for (const key of keys) {
      const x = a[key];
      const y = b[key];
      // Names after a dot and keys of objects and classes are properties, never renamed.
      const property = !a.computed && ((key === 'property' && a.type === 'MemberExpression') ||
        (key === 'key' && /^(Property|MethodDefinition|PropertyDefinition)$/.test(a.type)));
      const meta = a.type === 'MetaProperty';
      if (Array.isArray(x) || Array.isArray(y)) {
        if (!Array.isArray(x) || !Array.isArray(y) || x.length !== y.length) fail(`the ${key} of a ${a.type} changed`, a);
        for (let i = 0; i < x.length; i++) same(x[i], y[i], false);
      } else if ((x && typeof x === 'object') || (y && typeof y === 'object')) {
        same(x, y, property || meta);
      } else if (x !== y) {
        fail(`the ${key} of a ${a.type} changed (${x} -> ${y})`, a);
      }
    }
  };
  same(before, after, false);
  return true;
}

// ---- The minifiers.

export function minifyScript(text, tools) {
  const source = parse(tools.acorn, text);
  const ast = tools.terser().AST_Node.from_mozilla_ast(source);
  ast.figure_out_scope({});
  ast.compute_char_frequency({});
  ast.mangle_names({ toplevel: false });
  const out = ast.print_to_string({ beautify: false }) + '\n';
  sameProgram(source, parse(tools.acorn, out));
  return out;
}

// Comments out, each run of white space made one space, or one line break where it
// held one; strings and escapes are left as they are.
export function minifyStyle(text) {
  let out = '';
  let space = '';   // the white space waiting to be written before the next token
  let i = 0;
  const flush = () => {
    if (out && space) out += space.includes('\n') ? '\n' : ' ';
    space = '';
  };
  while (i < text.length) {
    const c = text[i];
    if (c === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      if (end < 0) throw new Error('a comment of the style sheet is not closed');
      i = end + 2;
      // A comment with no space on either side may be all that parts two tokens
      // ("a/**/b" is not "ab"): an empty one stays there.
      if (out && !space && i < text.length && !/\s/.test(text[i])) out += '/**/';
    } else if (/\s/.test(c)) {
      space += c;
      i++;
    } else if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < text.length && text[j] !== c) {
        if (text[j] === '\n') break;
        j += text[j] === '\\' ? 2 : 1;
      }
      if (j >= text.length || text[j] !== c) throw new Error('a string of the style sheet is not closed');
      flush();
      out += text.slice(i, j + 1);
      i = j + 1;
    } else if (c === '\\') {
      // An escape, with the one space that ends a hexadecimal one ("\20 ").
      const hex = /^[0-9a-fA-F]{1,6}\s?/.exec(text.slice(i + 1, i + 8));
      const length = hex ? hex[0].length : 1;
      flush();
      out += text.slice(i, i + 1 + length);
      i += 1 + length;
    } else {
      flush();
      out += c;
      i++;
    }
  }
  return out ? out + '\n' : out;
}

export function minifyFile(source, target, tools) {
  const text = fs.readFileSync(source);
  let data = text;
  if (/\.js$/i.test(source)) data = Buffer.from(minifyScript(text.toString('utf8'), tools));
  else if (/\.css$/i.test(source)) data = Buffer.from(minifyStyle(text.toString('utf8')));
  writeIfChanged(target, data);
}

if (isRunAsScript(import.meta.url)) {
  const [root, ...pairs] = process.argv.slice(2);
  if (!root || pairs.length === 0 || pairs.length % 2 !== 0) {
    console.error('minify_site: usage: minify_site.mjs EMSCRIPTEN_ROOT SOURCE TARGET [SOURCE TARGET ...]');
    process.exit(2);
  }
  try {
    const tools = pairs.some((p, i) => i % 2 === 0 && /\.js$/i.test(p)) ? loadTools(root) : null;
    for (let i = 0; i < pairs.length; i += 2) {
      try {
        minifyFile(pairs[i], pairs[i + 1], tools);
      } catch (error) {
        throw new Error(`${pairs[i]}: ${error.message}`);
      }
    }
  } catch (error) {
    console.error(`minify_site: ${error.message}`);
    process.exit(1);
  }
}
