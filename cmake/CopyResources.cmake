# Copies res/ into the program folder (run with -DSRC=... -DDST=...).
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
