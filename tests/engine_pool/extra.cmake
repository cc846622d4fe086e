# The engine's pooled allocator as the shipping build has it, here also under AddressSanitizer:
# this program carries its own copy of the allocator, built with the pool on.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/engine/src/Ref.cpp)
target_compile_definitions(${target} PRIVATE ENGINE_POOL_UNDER_ASAN=1)
