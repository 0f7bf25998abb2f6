# A Markdown document adapted to the place it is installed in, so that its relative links resolve
# there.

# Writes `output` from the Markdown file `source`, and makes the build configure again when the
# source changes. A link to one of the targets in UNLINK (anchor aside) becomes its text alone:
# the target is not installed here. PREFIX then goes in front of every other relative link target
# (a link to an anchor of the document itself stays): the copy lies that much higher up than the
# files it links to.
function(scancommit_relink_markdown source output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PREFIX" "UNLINK")
  file(READ "${source}" text)
  foreach(target IN LISTS arg_UNLINK)
    string(REPLACE "." "\\." pattern "${target}")
    string(REGEX REPLACE "\\[([^]]*)\\]\\(${pattern}(#[^)]*)?\\)" "\\1" text "${text}")
  endforeach()
  if(arg_PREFIX)
    string(REGEX REPLACE "\\]\\(([^#):][^):]*(#[^)]*)?)\\)" "](${arg_PREFIX}\\1)" text "${text}")
  endif()
  get_filename_component(directory "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  # Written only when it changes, so that an install after a mere reconfiguration has nothing new.
  file(WRITE "${output}.new" "${text}")
  file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.new")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()
