# The version and the day of the release come from debian/changelog, the one history of releases:
# the version from its first line, "ansicomic (VERSION) DISTRIBUTION; urgency=...", and the day
# from that entry's signature line, " -- NAME <ADDRESS>  DATE". Included before project(), which
# takes the version.
#
# Sets ANSICOMIC_VERSION (MAJOR.MINOR.PATCH), ANSICOMIC_RELEASE_DATE (YYYY-MM-DD) and
# ANSICOMIC_SOURCE_DATE_EPOCH: the SOURCE_DATE_EPOCH of the environment where it is set (as
# dpkg-buildpackage sets it, from the same entry), else the release's time as seconds since 1970.
# Whatever the build writes dated is dated by it, so that two builds of one source are the same.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} changelog_lines)
list(GET changelog_lines 0 first_line)
if(NOT first_line MATCHES "^ansicomic \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "debian/changelog must start with 'ansicomic (MAJOR.MINOR.PATCH) ...', "
                      "not '${first_line}'")
endif()
set(ANSICOMIC_VERSION ${CMAKE_MATCH_1})

set(release_time "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .*>  (.+)$")
    set(release_time "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
execute_process(COMMAND date -u -d "${release_time}" +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_failed ERROR_QUIET)
if(release_time STREQUAL "" OR date_failed)
  message(FATAL_ERROR "debian/changelog: the first entry's signature line ' -- NAME <ADDRESS>  "
                      "DATE' has no date that 'date' reads ('${release_time}')")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ANSICOMIC_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(ANSICOMIC_SOURCE_DATE_EPOCH ${release_epoch})
endif()
execute_process(COMMAND date -u -d "@${release_epoch}" +%Y-%m-%d
                OUTPUT_VARIABLE ANSICOMIC_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
