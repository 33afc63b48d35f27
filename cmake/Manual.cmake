# The user manual NavodTavoZZ.pdf: its Markdown text in docs/manual (pictures in
# docs/manual/img) turned into PDF by tavozz-makemanual (Qt's own Markdown
# reader and PDF writer) and kept beside the programs, where the menu item
# "Příručka (pdf)" finds it.
add_executable(tavozz-makemanual ${PROJECT_SOURCE_DIR}/src/services/tools/makemanual.cpp)
target_link_libraries(tavozz-makemanual PRIVATE Qt6::Gui)

set(TAVOZZ_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/docs/manual/NavodTavoZZ.md)
set(TAVOZZ_MANUAL_PDF ${TAVOZZ_BIN_DIR}/NavodTavoZZ.pdf)
file(GLOB TAVOZZ_MANUAL_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/manual/img/*.png
     ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)
add_custom_command(OUTPUT ${TAVOZZ_MANUAL_PDF}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:tavozz-makemanual> ${TAVOZZ_MANUAL_SOURCE} ${TAVOZZ_MANUAL_PDF}
  DEPENDS tavozz-makemanual ${TAVOZZ_MANUAL_SOURCE} ${TAVOZZ_MANUAL_PICTURES}
  COMMENT "Manual NavodTavoZZ.pdf")
add_custom_target(tavozz_manual ALL DEPENDS ${TAVOZZ_MANUAL_PDF})
if(TARGET tavozz)
  add_dependencies(tavozz tavozz_manual)
endif()

# The manual as built: pages, every register named in its text, its pictures.
find_program(TAVOZZ_PDFTOTEXT pdftotext)
find_program(TAVOZZ_PDFINFO pdfinfo)
find_program(TAVOZZ_PDFIMAGES pdfimages)
if(TAVOZZ_PDFTOTEXT AND TAVOZZ_PDFINFO AND TAVOZZ_PDFIMAGES)
  add_test(NAME manual_pdf COMMAND ${CMAKE_COMMAND} -DPDF=${TAVOZZ_MANUAL_PDF} -DSOURCE=${TAVOZZ_MANUAL_SOURCE}
           -DPDFTOTEXT=${TAVOZZ_PDFTOTEXT} -DPDFINFO=${TAVOZZ_PDFINFO} -DPDFIMAGES=${TAVOZZ_PDFIMAGES}
           -P ${PROJECT_SOURCE_DIR}/tests/app/manual_check.cmake)
endif()
