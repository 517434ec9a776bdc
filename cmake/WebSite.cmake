# SPDX-License-Identifier: Apache-2.0
# The browser build (included under Emscripten): the game's code under hashed
# names (boramsol.HASH.js, boramsol.HASH.wasm), the page files of web/page/, the
# service worker and a brotli and a gzip copy of every file that compresses,
# together in one folder that any static web server can serve as it is:
# <build>/site/ (docs/hosting.md: "Serving the site").
#
# SDL2, SDL2_ttf, SDL2_image and FreeType come as static libraries from the prefix
# that scripts/wasm_deps.sh builds (CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH);
# none of Emscripten's ports is used, since they download their sources.

set(BORAMSOL_SITE_DIR "${CMAKE_BINARY_DIR}/site")
# The linker's boramsol.js and boramsol.wasm; the site gets them under hashed names.
set(BORAMSOL_CODE_DIR "${CMAKE_BINARY_DIR}/site-code")
set_target_properties(boramsol PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${BORAMSOL_CODE_DIR}")

target_link_options(boramsol PRIVATE
  # The frame loop stays a plain loop: each frame ends in the frame clock's wait,
  # an emscripten_sleep that Asyncify turns into a return to the browser, or the
  # longer rest of a game that waits for input (platform/web_page.cpp) (as does
  # the wait for the practice log's storage before the first frame).
  -sASYNCIFY=1
  # Only the functions that are on the stack at those returns are made able to
  # leave and resume: the rest of the program runs uninstrumented, which saves
  # some 800 KB of code. A new function on the way from main to one of those
  # sleeps must be added here, or the game stops at its first frame (the browser
  # tests show it). Calls inside a try block go through JavaScript (invoke_*),
  # which can resume too.
  "-sASYNCIFY_IMPORTS=['invoke_*','boramsol_rest_in_browser']"
  "-sASYNCIFY_ONLY=['main','*run_web*','*ChoiceGame::run_frame*','*BrowserFrameClock::tick*','*BrowserFrameClock::rest*','*rest_in_browser*','*__value_func*','*__func*run_web*','*yield_to_browser*','*keep_log_in_storage*','*IndexedDbStorage::load*']"
  # Room for the call stack saved at each of those returns.
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  # The page bridge (platform/web_page.cpp) allocates and frees from JavaScript;
  # the page's practice log buttons (web/web_exports.cpp) ask for the log's file,
  # which they read through FS, for its view (read in steps, its list in pages)
  # and the report page that the view's "보내기" sends, and for the note on
  # whether the browser keeps it.
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_boramsol_practice_log_file,_boramsol_practice_view_html,_boramsol_page_closing,_boramsol_page_restored,_boramsol_practice_view_begin,_boramsol_practice_view_read,_boramsol_practice_view_more,_boramsol_practice_report_html,_boramsol_practice_report_file,_boramsol_practice_share_text,_boramsol_practice_log_status,_boramsol_practice_log_status_told"
  "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString"
  # Our own SDL2 build, never a port or the JavaScript SDL.
  -sUSE_SDL=0 -sUSE_SDL_TTF=0 -sUSE_SDL_IMAGE=0
  # The names of the functions by number (site-code/boramsol.js.symbols, not part
  # of the site), from which the benchmark tells the .wasm's size by library.
  --emit-symbol-map)
# No files are preloaded (the only font is compiled in), so there is no .data
# package. The session log writes to Emscripten's in-memory file system, whose
# session_logs folder is loaded from and saved to IndexedDB when the browser allows.

# Emscripten's JavaScript optimiser runs on the machine's Node.js, which does not
# look in Debian's module folder (acorn) by itself.
if(EXISTS "/usr/share/nodejs/acorn")
  set(node_path "/usr/share/nodejs")
  set(inherited "$ENV{NODE_PATH}")
  string(REPLACE ":" ";" inherited_list "${inherited}")
  list(REMOVE_ITEM inherited_list "/usr/share/nodejs" "")
  foreach(dir IN LISTS inherited_list)
    string(APPEND node_path ":${dir}")
  endforeach()
  set_property(TARGET boramsol PROPERTY CXX_LINKER_LAUNCHER
               "${CMAKE_COMMAND}" -E env "NODE_PATH=${node_path}")
endif()

find_program(BORAMSOL_NODE NAMES node nodejs REQUIRED)

# The page's scripts and style sheets, bundled and minified (cmake/bundle_site.mjs,
# with the esbuild that web/package-lock.json pins, installed by npm ci into
# web/node_modules when it is missing or older than the lock file): the site gets
# one page.js, one page.css and research.css, and the service worker's code; the
# readable modules stay in web/page/. Every other file of web/page/ (subfolders
# too) is copied as it is, when it changes.
find_program(BORAMSOL_NPM NAMES npm REQUIRED)
set(site_helpers "${CMAKE_CURRENT_SOURCE_DIR}/cmake/site_files.mjs")
set(web_dir "${CMAKE_CURRENT_SOURCE_DIR}/web")
set(esbuild_stamp "${web_dir}/node_modules/.package-lock.json")
add_custom_command(
  OUTPUT "${esbuild_stamp}"
  COMMAND "${BORAMSOL_NPM}" ci --no-audit --no-fund --loglevel=error
  DEPENDS "${web_dir}/package.json" "${web_dir}/package-lock.json"
  WORKING_DIRECTORY "${web_dir}"
  COMMENT "Installing esbuild for the site (npm ci in web/)"
  VERBATIM)
file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS LIST_DIRECTORIES false
     "${web_dir}/page/*.js" "${web_dir}/page/*.css")
set(worker_code "${CMAKE_BINARY_DIR}/site-worker/service_worker.js")
set(bundle "${CMAKE_CURRENT_SOURCE_DIR}/cmake/bundle_site.mjs")
# The page's modules made from content/*.json, which the bundler reads from the
# build tree in place of web/page/texts.js and the like.
set(generated_page_modules "${BORAMSOL_GENERATED_DIR}/page/texts.js" "${BORAMSOL_GENERATED_DIR}/page/game_constants.js"
    "${BORAMSOL_GENERATED_DIR}/page/palette.css")
add_custom_command(
  OUTPUT "${BORAMSOL_SITE_DIR}/page.js" "${BORAMSOL_SITE_DIR}/page.css" "${BORAMSOL_SITE_DIR}/research.css"
         "${worker_code}"
  COMMAND "${BORAMSOL_NODE}" "${bundle}" "${BORAMSOL_SITE_DIR}" "${worker_code}" "${BORAMSOL_GENERATED_DIR}/page"
  DEPENDS ${page_sources} ${generated_page_modules} "${web_dir}/offline/service_worker.js" "${bundle}"
          "${site_helpers}" "${esbuild_stamp}"
  COMMENT "Bundling the page's scripts and style sheets into the site (esbuild)"
  VERBATIM)
set(site_files "${BORAMSOL_SITE_DIR}/page.js" "${BORAMSOL_SITE_DIR}/page.css" "${BORAMSOL_SITE_DIR}/research.css")
file(GLOB_RECURSE page_files CONFIGURE_DEPENDS LIST_DIRECTORIES false
     RELATIVE "${web_dir}/page" "${web_dir}/page/*")
# index.html is written with the code's hashed name (below), from the index.html
# that the build fills with its texts (generated/page/, from index.html.in); the
# manifest is the one filled the same way.
list(FILTER page_files EXCLUDE REGEX "(\\.in|\\.js|\\.css)$")
add_custom_command(
  OUTPUT "${BORAMSOL_SITE_DIR}/manifest.webmanifest"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          "${BORAMSOL_GENERATED_DIR}/page/manifest.webmanifest" "${BORAMSOL_SITE_DIR}/manifest.webmanifest"
  DEPENDS "${BORAMSOL_GENERATED_DIR}/page/manifest.webmanifest"
  COMMENT "Copying the filled web app manifest to the site"
  VERBATIM)
list(APPEND site_files "${BORAMSOL_SITE_DIR}/manifest.webmanifest")
foreach(name IN LISTS page_files)
  set(source "${web_dir}/page/${name}")
  add_custom_command(
    OUTPUT "${BORAMSOL_SITE_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${BORAMSOL_SITE_DIR}/${name}"
    DEPENDS "${source}"
    COMMENT "Copying web/page/${name} to the site"
    VERBATIM)
  list(APPEND site_files "${BORAMSOL_SITE_DIR}/${name}")
endforeach()
# The research document the guide points to, beside the page.
add_custom_command(
  OUTPUT "${BORAMSOL_SITE_DIR}/RESEARCH_BASIS.md"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          "${CMAKE_CURRENT_SOURCE_DIR}/RESEARCH_BASIS.md" "${BORAMSOL_SITE_DIR}/RESEARCH_BASIS.md"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/RESEARCH_BASIS.md"
  VERBATIM)
list(APPEND site_files "${BORAMSOL_SITE_DIR}/RESEARCH_BASIS.md")
# The same document as a page of the site, made at build time (Debian's cmark-gfm,
# which knows the document's tables), in the page's palette and type.
find_program(BORAMSOL_CMARK_GFM cmark-gfm)
if(NOT BORAMSOL_CMARK_GFM)
  message(FATAL_ERROR "cmark-gfm is needed for the research page (apt-get install cmark-gfm)")
endif()
add_custom_command(
  OUTPUT "${BORAMSOL_SITE_DIR}/research.html"
  COMMAND ${CMAKE_COMMAND} -DCMARK=${BORAMSOL_CMARK_GFM}
          -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/RESEARCH_BASIS.md
          -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/research/research.html.in
          -DOUTPUT=${BORAMSOL_SITE_DIR}/research.html
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ResearchPage.cmake
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/RESEARCH_BASIS.md"
          "${CMAKE_CURRENT_SOURCE_DIR}/web/research/research.html.in"
          "${CMAKE_CURRENT_SOURCE_DIR}/cmake/ResearchPage.cmake"
  COMMENT "Making the research page from RESEARCH_BASIS.md"
  VERBATIM)
list(APPEND site_files "${BORAMSOL_SITE_DIR}/research.html")
file(MAKE_DIRECTORY "${BORAMSOL_SITE_DIR}")
add_custom_target(boramsol_site ALL DEPENDS ${site_files})
add_dependencies(boramsol boramsol_site)

# The game's code under names that carry a hash of its bytes, and index.html
# naming them: browsers may keep the code for a year and still never mix builds.
add_custom_command(
  OUTPUT "${BORAMSOL_SITE_DIR}/index.html"
  COMMAND "${BORAMSOL_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/site_code_names.mjs"
          "${BORAMSOL_CODE_DIR}" "${BORAMSOL_GENERATED_DIR}/page/index.html" "${BORAMSOL_SITE_DIR}"
  DEPENDS boramsol "$<TARGET_FILE:boramsol>" "${BORAMSOL_GENERATED_DIR}/page/index.html"
          "${CMAKE_CURRENT_SOURCE_DIR}/cmake/site_code_names.mjs" "${site_helpers}"
  COMMENT "Putting the game's code into the site under hashed names"
  VERBATIM)
add_custom_target(boramsol_site_code ALL DEPENDS "${BORAMSOL_SITE_DIR}/index.html")

# Last step: the service worker (web/offline/), which lists every file the site
# now holds with its digest, so that a visitor's browser keeps this whole build and
# plays it with no network. A step that adds or changes files of the site must
# come before it (a dependency of boramsol_offline), or the list misses them. Its
# code follows the list minified, like the page's scripts (bundled above; the list
# itself is made afresh at each build).
add_custom_target(boramsol_offline ALL
  COMMAND "${BORAMSOL_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/web/offline/make_service_worker.mjs"
          "${BORAMSOL_SITE_DIR}" "${worker_code}"
  DEPENDS "${worker_code}"
  COMMENT "Listing the site for its service worker (sw.js)"
  VERBATIM)
add_dependencies(boramsol_offline boramsol boramsol_site boramsol_site_code)

# After everything else: a brotli and a gzip copy of each file that compresses,
# for the server to hand out by the browser's Accept-Encoding.
add_custom_target(boramsol_precompressed ALL
  COMMAND "${BORAMSOL_NODE}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/precompress_site.mjs" "${BORAMSOL_SITE_DIR}"
  COMMENT "Compressing the site's files (brotli and gzip copies)"
  VERBATIM)
add_dependencies(boramsol_precompressed boramsol_offline)
