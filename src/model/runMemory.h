// The memory a subsystem keeps for the run in progress on this thread:
// values its equations compute again and again with the same operands.
#pragma once

#include <memory>

// The run installs its memory of type `Memory` (held in its state) for as
// long as it runs, and the equations consult it by name through current().
// Outside a run (a test of one equation) each thread has a scratch memory
// of its own. Every kept value matches its operands bit for bit, so a value
// from any earlier use is the very double a fresh computation gives; and
// each is computed where the program first asks for it, so a fault of that
// computation stops the run where it always did.
template <typename Memory>
class RunMemory {
 public:
  static Memory& current() {
    Memory* const memory = installed_;
    return memory != nullptr ? *memory : scratch();
  }

  // Installs `memory` on this thread for the life of this object.
  class Use {
   public:
    explicit Use(Memory& memory) : previous_(installed_) { installed_ = &memory; }
    ~Use() { installed_ = previous_; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    Memory* previous_;
  };

 private:
  // On the heap: the thread-local block keeps only pointers, small enough
  // for a module loaded into a running interpreter.
  [[gnu::noinline]] static Memory& scratch() {
    thread_local std::unique_ptr<Memory> memory;
    if (!memory) memory = std::make_unique<Memory>();
    return *memory;
  }
  static inline thread_local Memory* installed_ = nullptr;
};
