# Writes the right-facing source of one of the boy's game movies from its left-facing
# source: the same figure, mirrored as a whole, with the drawings' paths made absolute
# because the result lives in the build folder.
#   cmake -DIN=kc_sol.txt -DOUT=.../kc_sag.txt -P mirror.cmake
file(READ ${IN} text)
get_filename_component(src_dir ${IN} DIRECTORY)
string(REGEX MATCHALL "scale 0\\.35 0\\.35" found "${text}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${IN}: expected one 'scale 0.35 0.35' on the main timeline, found ${count}")
endif()
string(REPLACE "scale 0.35 0.35" "scale -0.35 0.35" text "${text}")
string(REPLACE "\"../" "\"${src_dir}/../" text "${text}")
string(REPLACE "\"parts/" "\"${src_dir}/parts/" text "${text}")
get_filename_component(in_name ${IN} NAME)
file(WRITE ${OUT} "# Made from ${in_name} by mirror.cmake: the same boy, turned to the right.\n${text}")
