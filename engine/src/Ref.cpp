#include "engine/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/AddressSanitizer.h"

namespace engine {
namespace {

#if !ENGINE_POOLS
// Under the address sanitizer every object is its own allocation, so that a use
// after release is still caught.
void* take(std::size_t size) noexcept { return std::malloc(size ? size : 1); }
void give(void* block, std::size_t) noexcept { std::free(block); }
#else
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;  // bigger objects are rare: the general heap takes them
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlab = 16384;

struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* t_free[kClasses] = {};

#if ENGINE_ASAN
// The leak check does not look inside poisoned blocks, where the free lists run: the slabs
// are listed where it looks.
void keepSlab(void* slab) {
    static std::mutex mutex;
    static auto* slabs = new std::vector<void*>();
    std::lock_guard<std::mutex> lock(mutex);
    slabs->push_back(slab);
}
#else
void keepSlab(void*) {}
#endif

std::size_t classOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

void* take(std::size_t size) noexcept {
    if (size == 0 || size > kLargest) return std::malloc(size ? size : 1);
    std::size_t k = classOf(size);
    if (!t_free[k]) {
        // slabs are kept for the process: their blocks go round and round
        std::size_t block = (k + 1) * kGrain;
        auto* slab = static_cast<unsigned char*>(std::malloc(kSlab));
        if (!slab) return nullptr;
        for (std::size_t at = kSlab / block * block; at >= block; at -= block) {
            auto* b = reinterpret_cast<FreeBlock*>(slab + at - block);
            b->next = t_free[k];
            t_free[k] = b;
        }
        keepSlab(slab);
        poisonFreeBlock(slab, kSlab);
    }
    FreeBlock* b = t_free[k];
    unpoisonBlock(b, (k + 1) * kGrain);
    t_free[k] = b->next;
    return b;
}

void give(void* object, std::size_t size) noexcept {
    if (size == 0 || size > kLargest) {
        std::free(object);
        return;
    }
    auto* b = static_cast<FreeBlock*>(object);
    std::size_t k = classOf(size);
    b->next = t_free[k];
    t_free[k] = b;
    // a free block is nobody's: touching it is a use after free
    poisonFreeBlock(b, (k + 1) * kGrain);
}
#endif

}  // namespace

void* Ref::operator new(std::size_t size) {
    void* block = take(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void* Ref::operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size); }

void Ref::operator delete(void* object, std::size_t size) noexcept {
    if (object) give(object, size);
}

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // lives for the process
    return *pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
    // the next frame reuses the room this one needed, unless releasing added objects
    objects.clear();
    if (_objects.empty()) _objects.swap(objects);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
