# Pages for ui-gallery (tools/ui-gallery), declared by the modules whose
# gallery/ folders hold them; the host's CMakeLists.txt, added after every
# module, links what was declared and names no module.
#
# tessel_gallery_pages(<name> SOURCES <files>... [LIBS <libs>...]
#                      [RESOURCES <folder> [ART <set>]] [LOADS <targets>...] [TEST])
# The sources compile into the OBJECT library <name>, whose objects the host
# links whole: a page registers itself with a static gallery::PageRegistrar
# (tools/ui-gallery/gallery_page.h) that nothing else references, which a
# static library's member would lose to the linker. LIBS: what the pages
# link. RESOURCES: the folder's resources.txt compiled into the data module
# <name>.tres beside ui-gallery; the sources see its file name as
# TESSEL_GALLERY_RESOURCES, for the pages' Page::resources; ART: the
# manifest also names pictures that tools/skinart draws in the set <set>
# (tessel_resource_container). LOADS: the
# libraries the pages load at run time (Page::library), built before the
# host. TEST: pages for the test host ui-gallery-test only, not ui-gallery.
function(tessel_gallery_pages name)
  cmake_parse_arguments(A "TEST" "RESOURCES;ART" "SOURCES;LIBS;LOADS" ${ARGN})
  add_library(${name} OBJECT ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/tools/ui-gallery)
  target_link_libraries(${name} PUBLIC ${A_LIBS} tessel_user tessel_gdi tessel_platform)
  set(needs ${A_LOADS})
  if(A_RESOURCES)
    set(art_args)
    if(A_ART)
      set(art_args ART ${A_ART})
    endif()
    tessel_resource_container(${name}_resources
      MANIFEST ${A_RESOURCES}/resources.txt OUTPUT ${CMAKE_BINARY_DIR}/tests/${name}.tres ${art_args})
    target_compile_definitions(${name} PRIVATE TESSEL_GALLERY_RESOURCES=L"${name}.tres")
    list(APPEND needs ${name}_resources)
  endif()
  set_target_properties(${name} PROPERTIES TESSEL_GALLERY_NEEDS "${needs}")
  if(A_TEST)
    set_property(GLOBAL APPEND PROPERTY TESSEL_GALLERY_TEST_PAGES ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY TESSEL_GALLERY_PAGES ${name})
  endif()
endfunction()
