// The rounding of the floating-point unit: a 68881 unit (m68k) evaluates
// doubles in extended precision (FLT_EVAL_METHOD 2), where every other
// platform rounds each operation to double. Code whose doubles must give the
// same bits everywhere (NLopt's searches and the plan around them, the
// players' distance) runs in a scope that sets the unit to round each
// operation to double; the model's integrations run in the unit's own
// precision, as they always do. Elsewhere a scope does nothing. The setting
// is a thread's own.
#pragma once

// Sets the unit's precision for as long as it lives, then puts back what was.
class unit_rounding {
   public:
    // The control register's rounding-precision bits.
    enum precision { extended = 0x00, to_double = 0x80 };
#if defined(__mc68000__) && defined(__HAVE_68881__)
    explicit unit_rounding(precision p) {
        asm volatile("fmove.l %%fpcr,%0" : "=d"(saved_));
        set((saved_ & ~0xC0u) | p);
    }
    ~unit_rounding() { set(saved_); }

   private:
    static void set(unsigned fpcr) { asm volatile("fmove.l %0,%%fpcr" : : "d"(fpcr) : "memory"); }
    unsigned saved_;
#else
    explicit unit_rounding(precision) {}
#endif
    unit_rounding(const unit_rounding&) = delete;
    unit_rounding& operator=(const unit_rounding&) = delete;
};
