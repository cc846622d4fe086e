# The bot's checks: the bot library, the board test kit (boards from sketches)
# and the command-line program, run from the tests.
target_link_libraries(${target} PRIVATE quillbot boardtestkit)
add_dependencies(${target} bot)
target_compile_definitions(${target} PRIVATE QUILL_BOT_EXE="$<TARGET_FILE:bot>")
# the bot's tables of cases name their fields (designated initialisers)
set_property(TARGET ${target} PROPERTY CXX_STANDARD 20)
