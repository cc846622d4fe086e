# The bot's checks: the bot library, the board tests' fixture (boards from ASCII pictures)
# and the command-line program, run from the tests.
target_link_libraries(${target} PRIVATE quillbot)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/board/BoardFixture.cpp)
add_dependencies(${target} bot)
target_compile_definitions(${target} PRIVATE QUILL_BOT_EXE="$<TARGET_FILE:bot>")
