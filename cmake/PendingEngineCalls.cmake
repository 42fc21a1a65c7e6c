# Engine operations that the application calls while the engine declares them but does not define them
# yet: each missing one gets a stub that raises a plain error naming it, so that the programs link and
# say what is missing. A stub goes as soon as an engine source defines the operation (the engine sources
# are configure dependencies, so adding a definition reconfigures).
file(GLOB_RECURSE _engine_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_engine_sources})
set(_engine_text "")
foreach(f IN LISTS _engine_sources)
  file(READ ${f} _content)
  string(APPEND _engine_text "${_content}")
endforeach()

set(_pending_calls
  "AddFiles|void TBaseArchiver::AddFiles()"
  "AddFromString|void TBaseArchiver::AddFromString(const std::string&, const std::string&)"
  "FindFirst|bool TBaseArchiver::FindFirst(const std::string&, TDZVArchiveItem&, int)"
  "FindNext|bool TBaseArchiver::FindNext(TDZVArchiveItem&)"
  "CheckItemPassword|bool TBaseArchiver::CheckItemPassword(const std::string&, const std::string&)")
set(_stubs "")
set(SORVEL_PENDING_ENGINE_CALLS "")
foreach(entry IN LISTS _pending_calls)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 signature)
  if(NOT _engine_text MATCHES "TBaseArchiver::${name}\\(")
    list(APPEND SORVEL_PENDING_ENGINE_CALLS ${name})
    string(APPEND _stubs "${signature} {\n    throw std::runtime_error(\"This build's archive engine does not offer ${name} yet.\");\n}\n\n")
  endif()
endforeach()

set(_stub_file ${PROJECT_BINARY_DIR}/generated/PendingEngineCalls.cpp)
file(CONFIGURE OUTPUT ${_stub_file} CONTENT
"// Generated: stubs for engine operations that the engine does not define yet.
#include <stdexcept>
#include \"engine/BaseArchiver.h\"

namespace sorvel {

@_stubs@}  // namespace sorvel
" @ONLY)
target_sources(sorvel_app PRIVATE ${_stub_file})
if(SORVEL_PENDING_ENGINE_CALLS)
  message(STATUS "Engine operations still missing (stubbed for the application): ${SORVEL_PENDING_ENGINE_CALLS}")
endif()
