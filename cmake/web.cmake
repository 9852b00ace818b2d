# The web page's build (emscripten; scripts/web runs it): how every program
# is linked for the page. Included by the top CMakeLists in that build only.
#
# - ASYNCIFY: a program's blocking waits (read_key, delay_ms, a busy loop's
#   poll) suspend its C++ stack on a Promise of the page (a key, a break, or
#   a timer to the deadline) and give the browser back its thread; the
#   recursive fills of the surveys wait deep down, so the saved stack is
#   given room.
# - exceptions: a run-time error, a Ctrl+Break and the end of a key script
#   end a run by a C++ exception, which emscripten does not catch unless
#   asked to, at compile and at link time.
# - MODULARIZE: PROGRAM.js defines dvanast_program(settings), which makes a
#   fresh instance, so "Run again" starts from clean state and a fresh
#   folder.
# - INVOKE_RUN=0: the page starts main itself, as an async ccall whose
#   Promise settles with the exit status, also after the program has waited
#   (a return from main after a wait reaches no onExit in this emscripten);
#   the page then reads back the files the run wrote (FS). Before it, the
#   page sets the umask a shell gives (022): this emscripten starts a
#   program with 0777, under which every file it makes would be unreadable.
target_compile_options(dvanast_options INTERFACE -fexceptions)
set(DVANAST_WEB_LINK_OPTIONS
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576
  -sMODULARIZE -sEXPORT_NAME=dvanast_program
  -sINVOKE_RUN=0 -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
  -sENVIRONMENT=web,node
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']" "-sEXPORTED_FUNCTIONS=['_main','_umask']")
target_link_options(dvanast_options INTERFACE ${DVANAST_WEB_LINK_OPTIONS})
