# Writes the gallery page from the examples' own sources, so that the code it shows is the
# code that drew each picture:
#   cmake -DSOURCE_DIR=<tree> -DNAMES=<a,b,...> -DOUTPUT=<page.md> [-DCHECK=1] -P GalleryPage.cmake
# Each example starts with a comment block: its first sentence up to the colon is the heading,
# the whole block the text beside the picture. With CHECK=1 the page is written to OUTPUT and
# compared with docs/gallery.md; with PLUME_REFRESH_GALLERY=1 in the environment
# docs/gallery.md is replaced.
string(REPLACE "," ";" names "${NAMES}")
set(page "<!-- Written by examples/check/GalleryPage.cmake from the examples: do not edit. -->
# Gallery

Every picture on this page is drawn by the program beside it, a file of
[`examples/`](../examples/). The normal build builds them all (`build/examples/example_<name>`,
each writes its picture to the path given as its argument) and the tests compare every picture
pixel by pixel with the one shown here, so the page cannot drift from the library.

The examples share a small host, [`examples/ExampleHost.h`](../examples/ExampleHost.h): a form
with the chart on it, drawn by the headless window backend, and a `Save` that writes the
chart's PNG. [Getting started](guide/getting-started.md) shows the same few lines in full.
")
foreach(name ${names})
  file(READ ${SOURCE_DIR}/examples/${name}.cpp source)
  string(REGEX MATCH "^(//[^\n]*\n)+" header "${source}")
  string(LENGTH "${header}" header_length)
  string(SUBSTRING "${source}" ${header_length} -1 code)
  string(REGEX REPLACE "^\n+" "" code "${code}")
  string(REGEX REPLACE "\n+$" "" code "${code}")
  string(REGEX REPLACE "// ?" "" text "${header}")
  string(REGEX REPLACE "\n" " " text "${text}")
  string(STRIP "${text}" text)
  string(FIND "${text}" ":" colon)
  string(SUBSTRING "${text}" 0 ${colon} title)
  math(EXPR rest "${colon} + 1")
  string(SUBSTRING "${text}" ${rest} -1 text)
  string(STRIP "${text}" text)
  string(SUBSTRING "${text}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${text}" 1 -1 text)
  if(name STREQUAL demo_chart)
    set(picture demo-chart.png)
  else()
    set(picture gallery/${name}.png)
  endif()
  string(APPEND page "
## ${title}

${first}${text} ([`examples/${name}.cpp`](../examples/${name}.cpp))

<table><tr><td valign=\"top\"><img src=\"${picture}\" width=\"420\" alt=\"${title}\"></td><td valign=\"top\">

```cpp
${code}
```

</td></tr></table>
")
endforeach()
file(WRITE ${OUTPUT} "${page}")
set(committed ${SOURCE_DIR}/docs/gallery.md)
if("$ENV{PLUME_REFRESH_GALLERY}" STREQUAL "1")
  file(COPY_FILE ${OUTPUT} ${committed})
  message(STATUS "refreshed ${committed}")
elseif(CHECK)
  file(READ ${committed} old)
  if(NOT old STREQUAL page)
    message(FATAL_ERROR "docs/gallery.md does not show the examples' code as it is now (the "
                        "new page is ${OUTPUT}). Refresh it with: tools/refresh-gallery.sh")
  endif()
endif()
