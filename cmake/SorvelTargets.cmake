# Shared target helpers: every library is the sources of one folder, so a new file needs no CMake edit.
set(SORVEL_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps and bounds inside std::string/std::vector at -O3 (false positives).
  list(APPEND SORVEL_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
endif()
if(SORVEL_WERROR)
  list(APPEND SORVEL_WARNINGS -Werror)
endif()

if(SORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SORVEL_FUZZ)
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every folder's headers are reachable through an include root of its own, which holds nothing but a link
# named after the folder: "engine/Foo.h" is found where the engine's root is on the include path, and only
# there. A library carries its own root and gets those of the libraries it links, so an include of a layer
# above or beside it does not compile (tests/layers proves it).
# sorvel_layer_root(<folder> <variable>): the root of <folder>, made on first use.
function(sorvel_layer_root dir out)
  set(root ${PROJECT_BINARY_DIR}/layer-roots/${dir})
  if(NOT IS_SYMLINK ${root}/${dir})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# sorvel_library(<target> <folder> [PUBLIC] <layers below...> [PRIVATE <libraries only this folder uses...>])
function(sorvel_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  sorvel_layer_root(${dir} root)
  target_include_directories(${name} PUBLIC ${root})
  set(deps ${ARGN})
  list(GET deps 0 first)
  if(NOT first STREQUAL "PUBLIC" AND NOT first STREQUAL "PRIVATE")
    list(PREPEND deps PUBLIC)
  endif()
  target_link_libraries(${name} ${deps})
  target_compile_options(${name} PRIVATE ${SORVEL_WARNINGS})
endfunction()
