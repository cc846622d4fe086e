#pragma once
#include <cassert>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with count 1; create()
// functions hand it to the autorelease pool, which drops that reference at
// the end of the frame unless someone retained it.
class Ref {
public:
    // Inline: every piece, action and frame is retained and released many times a frame.
    void retain() {
        assert(_referenceCount > 0 && "retain of a released object");
        ++_referenceCount;
    }
    void release() {
        assert(_referenceCount > 0 && "release of a released object");
        if (--_referenceCount == 0) delete this;
    }
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Small objects (nodes, actions, frames) come from per-thread free lists of a few
    // sizes: a busy frame makes and drops thousands of them. Larger ones, and every
    // one under the address sanitizer (unless ENGINE_POOL_UNDER_ASAN asks for the pool,
    // whose free blocks are then poisoned), go to the general heap.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* object, std::size_t size) noexcept;

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

public:
    virtual ~Ref();

private:
    unsigned int _referenceCount = 1;
};

// Objects waiting for their autorelease; drained by the director after each frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added so far (objects autoreleased meanwhile wait for the next clear).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Keeps an object alive for as long as the holder lives.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    template <typename U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() {
        if (_p) _p->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o._p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = _p;
            _p = o._p;
            o._p = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = _p;
        _p = p;
        if (old) old->release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    operator T*() const { return _p; }  // NOLINT

private:
    T* _p = nullptr;
};

// Two-phase creation: new(nothrow), init(args...), delete on failure, autorelease.
template <typename T, typename... Args>
T* createObject(Args&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(std::forward<Args>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine

// For game classes: `static X* create()` running `virtual bool init()`.
#define ENGINE_CREATE_FUNC(Type) \
    static Type* create() { return ::engine::createObject<Type>(); }
