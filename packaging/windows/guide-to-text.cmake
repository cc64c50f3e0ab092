# Lays the operator guide's Markdown out as plain text for Notepad, which shows
# Markdown marks as they are:
#   # and ## headings   the title, then a line of "=" as wide as it
#   ### headings        the title, then a line of "-"
#   ```lang fences      dropped; the lines between them indented 4 more
#   ** and `            dropped (outside fenced blocks)
# Lists ("1." and "-"), their indentation and blank lines stay. Tables have no
# plain form: the guide uses none, and the package and guide tests fail on one.
#   cmake -DKLT_GUIDE_IN=guide.md -DKLT_GUIDE_OUT=guide.txt -P guide-to-text.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED KLT_GUIDE_IN OR NOT DEFINED KLT_GUIDE_OUT)
  message(FATAL_ERROR "usage: cmake -DKLT_GUIDE_IN=guide.md -DKLT_GUIDE_OUT=guide.txt -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

# Columns a line takes in Notepad: one per ASCII character, two per character
# of three UTF-8 bytes (Chinese characters and full-width punctuation, all the
# guide has besides ASCII).
function(klt_text_width line result)
  string(LENGTH "${line}" bytes)
  string(REGEX REPLACE "[ -~]" "" wide "${line}")
  string(LENGTH "${wide}" wide_bytes)
  math(EXPR width "${bytes} - ${wide_bytes} + ${wide_bytes} / 3 * 2")
  set(${result} ${width} PARENT_SCOPE)
endfunction()

file(READ "${KLT_GUIDE_IN}" guide)
string(REPLACE "\r\n" "\n" guide "${guide}")
# A CMake list splits at ";" and pairs "[" with "]": each stands aside as a
# control character until the text is put together again.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(REPLACE ";" "${semicolon}" guide "${guide}")
string(REPLACE "[" "${open_bracket}" guide "${guide}")
string(REPLACE "]" "${close_bracket}" guide "${guide}")
string(REGEX REPLACE "\n$" "" guide "${guide}")
string(REPLACE "\n" ";" lines "${guide}")

set(text "")
set(fenced FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^ *```")
    if(fenced)
      set(fenced FALSE)
    else()
      set(fenced TRUE)
    endif()
  elseif(fenced)
    if(line STREQUAL "")
      string(APPEND text "\n")
    else()
      string(APPEND text "    ${line}\n")
    endif()
  elseif(line MATCHES "^(#+) +(.*)$")
    set(title "${CMAKE_MATCH_2}")
    string(LENGTH "${CMAKE_MATCH_1}" level)
    klt_text_width("${title}" width)
    if(level LESS_EQUAL 2)
      string(REPEAT "=" ${width} rule)
    else()
      string(REPEAT "-" ${width} rule)
    endif()
    string(APPEND text "${title}\n${rule}\n")
  else()
    string(REPLACE "**" "" line "${line}")
    string(REPLACE "`" "" line "${line}")
    string(APPEND text "${line}\n")
  endif()
endforeach()
if(fenced)
  message(FATAL_ERROR "${KLT_GUIDE_IN}: a fenced block is not closed")
endif()

string(REPLACE "${semicolon}" ";" text "${text}")
string(REPLACE "${open_bracket}" "[" text "${text}")
string(REPLACE "${close_bracket}" "]" text "${text}")
file(WRITE "${KLT_GUIDE_OUT}" "${text}")
