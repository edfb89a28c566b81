#pragma once
// Ref<T>: a nullable counted reference to an object that keeps its count inside itself
// (NSObject). Copying a Ref retains, destroying one releases; a plain T* is a borrowed,
// non-owning reference. Ref converts to T* so borrowed parameters take a Ref directly.
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

// Marks what a result borrows from (the object a member function is called on), so that clang
// reports a borrowed pointer taken from a temporary that dies at the end of the statement:
// `NSString* s = makeThing();` does not compile. GCC has no such check.
#if defined(__clang__)
#define VORN_LIFETIMEBOUND [[clang::lifetimebound]]
#else
#define VORN_LIFETIMEBOUND
#endif

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* object) noexcept : _object(object) {
        if (_object)
            _object->retain();
    }
    Ref(const Ref& other) noexcept : Ref(other._object) {}
    Ref(Ref&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : Ref(other.get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : _object(other.leakRef()) {}
    ~Ref() {
        if (_object)
            _object->release();
    }

    Ref& operator=(const Ref& other) noexcept {
        Ref(other).swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        Ref(std::move(other)).swap(*this);
        return *this;
    }
    Ref& operator=(T* object) noexcept {
        Ref(object).swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) noexcept {
        Ref().swap(*this);
        return *this;
    }

    // Takes over an owner that the caller already holds (a freshly made object).
    static Ref adopt(T* object) noexcept {
        Ref ref;
        ref._object = object;
        return ref;
    }
    // Hands the owner to the caller, who must release it.
    T* leakRef() noexcept { return std::exchange(_object, nullptr); }

    T* get() const noexcept VORN_LIFETIMEBOUND { return _object; }
    operator T*() const noexcept VORN_LIFETIMEBOUND { return _object; }
    T* operator->() const noexcept { return _object; }
    T& operator*() const noexcept { return *_object; }

    void swap(Ref& other) noexcept { std::swap(_object, other._object); }

private:
    T* _object = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) noexcept { return a.get() == b.get(); }
template <class T, class U>
bool operator==(const Ref<T>& a, U* b) noexcept { return a.get() == b; }
template <class T>
bool operator==(const Ref<T>& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

template <class T>
struct std::hash<Ref<T>> {
    size_t operator()(const Ref<T>& ref) const noexcept { return std::hash<T*>()(ref.get()); }
};

// The one way to create an object: the new object's first owner is the returned Ref.
template <class T, class... Args>
[[nodiscard]] Ref<T> make(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}
