# The WebAssembly build with emscripten (Debian's package or any other
# install): its own CMake platform file, found beside the emcc on PATH, as
# emcmake would pass it.
find_program(LNSERIES_EMCC emcc REQUIRED)
get_filename_component(LNSERIES_EMSCRIPTEN_ROOT "${LNSERIES_EMCC}" REALPATH)
get_filename_component(LNSERIES_EMSCRIPTEN_ROOT "${LNSERIES_EMSCRIPTEN_ROOT}" DIRECTORY)
include("${LNSERIES_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# emscripten's optimiser of the JavaScript it writes runs on node and needs
# acorn, which Debian's node-acorn puts where node does not look by itself:
# each link runs with that folder on NODE_PATH, whatever the environment of
# the build (a preset, a shell, an editor) says.
find_path(LNSERIES_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules NO_CMAKE_FIND_ROOT_PATH
  DOC "The folder of node's modules that holds acorn, for emscripten's optimiser")
if(LNSERIES_NODE_MODULES)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${LNSERIES_NODE_MODULES}")
endif()
