# The manual built by the build: a PDF with pages whose text names every
# register and the chapters a technician looks for.
# Every picture of the text is in the PDF.
#   -DPDF=.../NavodTavoZZ.pdf -DSOURCE=NavodTavoZZ.md -DPDFTOTEXT=pdftotext -DPDFINFO=pdfinfo
#   -DPDFIMAGES=pdfimages
if(NOT EXISTS "${PDF}")
  message(FATAL_ERROR "The manual ${PDF} was not built")
endif()
execute_process(COMMAND ${PDFINFO} ${PDF} OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdfinfo cannot read ${PDF}")
endif()
string(REGEX MATCH "Pages: +([0-9]+)" m "${info}")
set(pages ${CMAKE_MATCH_1})
if(NOT pages OR pages LESS 10)
  message(FATAL_ERROR "The manual has ${pages} pages, expected at least 10:\n${info}")
endif()
if(NOT info MATCHES "Title: +TAVO ZZ")
  message(FATAL_ERROR "The manual has no title:\n${info}")
endif()
execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 ${PDF} - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdftotext cannot read ${PDF}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
set(missing "")
foreach(phrase
    # the five registers
    "Vázací prostředky" "Zdvihací zařízení" "Osoby" "Ocelové konstrukce" "OPPP"
    # the chapters
    "Instalace" "První spuštění" "Záznam revize" "Plánování" "Tisk" "Export a import"
    "Archivace dat" "Více pracovišť" "Příkazová řádka"
    # menus and commands as the program names them
    "Příručka (pdf)" "Údaje o organizaci" "Obnova dat z archivu" "tavozz-cli plan" "~/TavoZZ")
  string(FIND "${text}" "${phrase}" at)
  if(at EQUAL -1)
    list(APPEND missing "${phrase}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "The manual's text lacks: ${missing}")
endif()
# a picture is a line beginning with "!" (the brackets after it would bind a CMake list)
file(READ "${SOURCE}" source)
string(REGEX MATCHALL "\n!" pictures "${source}")
list(LENGTH pictures wanted)
execute_process(COMMAND ${PDFIMAGES} -list ${PDF} OUTPUT_VARIABLE list RESULT_VARIABLE rc)
string(REGEX MATCHALL "\n +[0-9]+ +[0-9]+ +image " images "${list}")
list(LENGTH images embedded)
if(wanted LESS 10 OR embedded LESS wanted)
  message(FATAL_ERROR "The manual holds ${embedded} pictures, its text names ${wanted}")
endif()
message(STATUS "NavodTavoZZ.pdf: ${pages} pages, ${embedded} pictures")
