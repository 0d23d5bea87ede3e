// scoped_hook.h - swaps a hook (a blit function, any global a test stands in for) for the
// length of a scope and puts the original back, even when an assertion leaves the test early.
//
// Usage:
//   tsx::test::ScopedHook<tsx::recovery::BlitFunction> blit(tsx::sprite::sheetBlit, LosingBlit);

#pragma once

namespace tsx::test {

template <typename Hook>
class ScopedHook {
 public:
  ScopedHook(Hook& hook, Hook standIn) : hook_(hook), original_(hook) { hook_ = standIn; }
  ~ScopedHook() { hook_ = original_; }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  Hook& hook_;
  Hook original_;
};

}  // namespace tsx::test
