# Writes OUTPUT, a C++ table of the pages PAGES (paths separated by "|"): name (file name
# without its extension) and bytes. A line "<!--#include NAME-->" in a page is replaced by the
# file NAME.inc beside it, so the pages share one head.
# Run as: cmake -DOUTPUT=... -DPAGES=a.htm|b.htm -P EmbedHtml.cmake
string(REPLACE "|" ";" PAGES "${PAGES}")

function(expand_includes dir text_var)
  set(text "${${text_var}}")
  string(REGEX MATCHALL "<!--#include [A-Za-z]+-->\n" markers "${text}")
  foreach(marker ${markers})
    string(REGEX REPLACE "<!--#include ([A-Za-z]+)-->\n" "\\1" include "${marker}")
    file(READ ${dir}/${include}.inc content)
    string(REPLACE "${marker}" "${content}" text "${text}")
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()
set(entries "")
set(arrays "")
set(index 0)
foreach(page ${PAGES})
  get_filename_component(name ${page} NAME_WE)
  get_filename_component(dir ${page} DIRECTORY)
  file(READ ${page} text)
  expand_includes(${dir} text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "constexpr char Page${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(Page${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from resources/html by EmbedHtml.cmake; do not edit.
#include \"resources/HtmlResources.h\"

namespace {
${arrays}} // namespace

namespace {
constexpr THtmlResource Table[] = {
${entries}};
} // namespace

std::span<const THtmlResource> HtmlResourceTable() { return Table; }
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
