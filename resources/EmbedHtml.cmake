# Writes OUTPUT, a C++ table of the pages PAGES (paths separated by "|"): name (file name
# without its extension) and bytes. Run as: cmake -DOUTPUT=... -DPAGES=a.htm|b.htm -P EmbedHtml.cmake
string(REPLACE "|" ";" PAGES "${PAGES}")
set(entries "")
set(arrays "")
set(index 0)
foreach(page ${PAGES})
  get_filename_component(name ${page} NAME_WE)
  file(READ ${page} hex HEX)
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
