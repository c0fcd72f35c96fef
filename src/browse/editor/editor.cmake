# The item editor and repeated insertion, part of the main window's library.
set(VARNOK_EDITOR_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AuthorEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AuthorSearch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommentEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MusicPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatedValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RepeatMode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/URipeti.cpp)

if(TARGET varnok_browse)
  target_sources(varnok_browse PRIVATE ${VARNOK_EDITOR_SOURCES})
  target_include_directories(varnok_browse PUBLIC ${CMAKE_CURRENT_LIST_DIR})
else()
  # Built on its own until the main window's library exists.
  add_library(varnok_editor STATIC ${VARNOK_EDITOR_SOURCES})
  target_include_directories(varnok_editor PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(varnok_editor PUBLIC varnok_widgets varnok_catalogue varnok_shell)
  set_target_properties(varnok_editor PROPERTIES AUTOMOC ON)
endif()
