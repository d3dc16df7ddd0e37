// A vector of plain values that an operation writing every element can size without a fill.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/block_cache.hpp"

namespace quev::common {

// Leaves elements made without a value default-initialised (for plain values: not written).
template <class T>
struct NoFillAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = NoFillAllocator<U>;
  };
  NoFillAllocator() = default;
  template <class U>
  NoFillAllocator(const NoFillAllocator<U>&) noexcept {}  // NOLINT: allocators convert implicitly

  // Image-sized blocks come from and go back to the kept blocks.
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < detail::kKeptBlockBytes || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      return std::allocator<T>::allocate(n);
    }
    return static_cast<T*>(detail::blockCache::Get().Take(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < detail::kKeptBlockBytes || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      std::allocator<T>::deallocate(p, n);
      return;
    }
    detail::blockCache::Get().Give(p, n * sizeof(T));
  }

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  // GCC 12 reports a write of one byte into "a region of size 0" here for every inlined
  // push_back of a fresh buffer, a false -Wstringop-overflow; the placement is in bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
#pragma GCC diagnostic pop
};

inline constexpr struct NoFill {
} kNoFill;

// Behaves as std::vector<T>: sizing without a value zero-fills, exactly as there. Only the
// kNoFill forms leave new elements unwritten, for an operation that writes each of them before
// anything reads it. Converts to and from std::vector<T> (by copy) so that callers written
// against a plain vector keep working.
template <class T>
class Buffer : public std::vector<T, NoFillAllocator<T>> {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
  using Base = std::vector<T, NoFillAllocator<T>>;

 public:
  using typename Base::size_type;
  using typename Base::value_type;

  Buffer() = default;
  explicit Buffer(size_type n) : Base(n) { Zero(0); }
  Buffer(size_type n, const T& v) : Base(n, v) {}
  Buffer(size_type n, NoFill) : Base(n) {}
  Buffer(std::initializer_list<T> il) : Base(il) {}
  template <class It, class = typename std::iterator_traits<It>::iterator_category>
  Buffer(It first, It last) : Base(first, last) {}
  // Copies go through memcpy: the allocator's element-wise construction would not.
  Buffer(const Buffer& o) : Base() { CopyFrom(o.data(), o.size()); }
  Buffer(Buffer&&) noexcept = default;
  Buffer(const std::vector<T>& v) : Base() { CopyFrom(v.data(), v.size()); }  // NOLINT: implicit on purpose

  Buffer& operator=(const Buffer& o) {
    if (this != &o) CopyFrom(o.data(), o.size());
    return *this;
  }
  Buffer& operator=(Buffer&&) noexcept = default;
  Buffer& operator=(const std::vector<T>& v) {
    CopyFrom(v.data(), v.size());
    return *this;
  }
  Buffer& operator=(std::initializer_list<T> il) {
    Base::operator=(il);
    return *this;
  }
  // Explicit: a silent copy of a full-size picture into a temporary is a cost and a dangling-pointer trap.
  explicit operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }

  void resize(size_type n) {
    const size_type old = this->size();
    Base::resize(n);
    Zero(old);
  }
  void resize(size_type n, const T& v) { Base::resize(n, v); }
  // Grows or shrinks to n elements; the new ones are left unwritten.
  void resize(size_type n, NoFill) { Base::resize(n); }

  T& emplace_back() { return Base::emplace_back(T{}); }
  template <class... A>
    requires(sizeof...(A) > 0)
  T& emplace_back(A&&... a) {
    return Base::emplace_back(std::forward<A>(a)...);
  }

  template <class... A>
  auto emplace(typename Base::const_iterator pos, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
      return Base::emplace(pos, T{});
    } else {
      return Base::emplace(pos, std::forward<A>(a)...);
    }
  }

  friend bool operator==(const Buffer& a, const Buffer& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
  friend bool operator==(const Buffer& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void CopyFrom(const T* p, size_type n) {
    Base::clear();
    Base::resize(n);
    if (n > 0) std::memcpy(static_cast<void*>(this->data()), p, n * sizeof(T));
  }
  void Zero(size_type from) {
    if (this->size() > from) std::memset(static_cast<void*>(this->data() + from), 0, (this->size() - from) * sizeof(T));
  }
};

using Bytes = Buffer<uint8_t>;

}  // namespace quev::common
