#pragma once

#include <cstdint>

namespace zerval::dsp
{
/** While it lives, the calling thread's floating-point unit flushes denormal results to zero and
    reads denormal inputs as zero, so decaying filter and convolution tails never fall onto the
    slow denormal path. The previous mode comes back when it goes.

    The one place in the engine that knows the processor: the control register is read and written
    with one instruction each on x86-64 (MXCSR: flush-to-zero and denormals-are-zero) and on 64-bit
    ARM (FPCR: flush-to-zero, which covers inputs too). Elsewhere it does nothing and the results
    stay exact, only slower. Set once per processed block. */
class FlushDenormals
{
public:
    FlushDenormals() noexcept
        : saved (read())
    {
        write (saved | flushBits);
    }

    ~FlushDenormals() { write (saved); }

    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__)
    using Register = std::uint32_t;
    static constexpr Register flushBits = 0x8040; // FTZ (bit 15) and DAZ (bit 6)

    static Register read() noexcept
    {
        Register value;
        asm volatile("stmxcsr %0" : "=m"(value));
        return value;
    }

    static void write (Register value) noexcept { asm volatile("ldmxcsr %0" : : "m"(value)); }
#elif defined(__aarch64__)
    using Register = std::uint64_t;
    static constexpr Register flushBits = Register { 1 } << 24; // FZ

    static Register read() noexcept
    {
        Register value;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }

    static void write (Register value) noexcept { asm volatile("msr fpcr, %0" : : "r"(value)); }
#else
    using Register = unsigned;
    static constexpr Register flushBits = 0;
    static Register read() noexcept { return 0; }
    static void write (Register) noexcept {}
#endif

    Register saved;
};
} // namespace zerval::dsp
