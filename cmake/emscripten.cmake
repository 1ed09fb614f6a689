# The WebAssembly build with emscripten (Debian's package or any other
# install): its own CMake platform file, found beside the emcc on PATH, as
# emcmake would pass it.
find_program(LNSERIES_EMCC emcc REQUIRED)
get_filename_component(LNSERIES_EMSCRIPTEN_ROOT "${LNSERIES_EMCC}" REALPATH)
get_filename_component(LNSERIES_EMSCRIPTEN_ROOT "${LNSERIES_EMSCRIPTEN_ROOT}" DIRECTORY)
include("${LNSERIES_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
