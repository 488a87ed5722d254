# The track finisher: one 4-minute 128 kbit/s track in each output mode
# against the ffmpeg command line doing the same work (the work of both
# without their process start-ups) and, in MP3 output, against mpg123
# decoding the whole file (whole processes), and its peak memory for a 4- and
# a 16-minute track.
if(TARGET engine_core)
  tolvarine_add_bench(bench_finisher_track SOURCES ${CMAKE_CURRENT_LIST_DIR}/finisher_track.cpp LIBS engine_core)
endif()
