/* Extended-precision routines that compiled code calls with its operands on
   the x87 register stack and finds its results there.

   A real operand x is on top (st0). A complex operand z = x + iy has x on
   top and y below it, and so has a complex result. Every routine below
   replaces its operands by its results and leaves the rest of the register
   stack as it was:

     ExtSinh ExtCosh ExtTanh ExtASinh ExtACosh ExtATanh ExtLnP1 ExtExp2
                                  x            -> f(x)
     ExtPow                       x, y         -> x^y
     CheckFPStat                  nothing      -> nothing (status word in ax)
     CxACos ... CxSinh            z            -> f(z)
     ExtPolarToRect               r, angle     -> x, y
     ExtRectToPolar               x, y         -> r, angle
     CxDiv                        c, d, e, f   -> (e + if) / (c + id)
     CxMantExp                    z            -> exp x, exp y, mant x, mant y
     CxSinCos                     z            -> cos z (2 values), sin z (2 values)

   Besides their operands the real routines need four free registers and
   the complex ones two (CxDiv none): they keep their operands and partial
   results in memory on the machine stack. The polar conversions save the whole unit around their work, so
   they run even when the caller's register stack is nearly full.

   General registers are preserved (eax too, except by CheckFPStat); the
   flags are not.

   Assembler note: with no operands, fsubp and fdivp compute st0 op st1 into
   st1 and fsubrp and fdivrp st1 op st0; the macros below name which. */

        .section .note.GNU-stack, "", @progbits
        .text

/* st1 := st1 - st0, pop */
.macro SUB_NEXT_MINUS_TOP
        fsubrp
.endm
/* st1 := st0 - st1, pop */
.macro SUB_TOP_MINUS_NEXT
        fsubp
.endm
/* st1 := st1 / st0, pop */
.macro DIV_NEXT_BY_TOP
        fdivrp
.endm
/* st1 := st0 / st1, pop */
.macro DIV_TOP_BY_NEXT
        fdivp
.endm

/* Pushes a single-precision constant given by its bits. */
.macro FLD_SINGLE bits
        pushl $\bits
        flds (%esp)
        leal 4(%esp), %esp
.endm
#define SINGLE_HALF 0x3F000000
#define SINGLE_TWO 0x40000000
#define SINGLE_TWO_32 0x4F800000
/* Just below 1 - sqrt(2)/2, where the unit's log2(1 + y) stops. */
#define SINGLE_LN1P_LIMIT 0x3E95F5AD

/* Pushes the extended NaN (all 80 bits set). */
.macro FLD_NAN
        pushl $0xFFFF
        pushl $0xFFFFFFFF
        pushl $0xFFFFFFFF
        fldt (%esp)
        leal 12(%esp), %esp
.endm

/* Classifies st0 with fxam into ah (eax must be saved): after the macro,
   ah & 0x45 is 0x05 for an infinity, 0x01 for a NaN, 0x40 for a zero; bit
   0x02 of ah is the sign. */
.macro EXAMINE
        fxam
        fnstsw %ax
.endm

/* [r, x] -> [r with the sign of x]: r is not negative. Uses ah. */
.macro APPLY_SIGN_OF_NEXT
        fxch
        fxam
        fnstsw %ax
        fstp %st(0)
        testb $0x02, %ah
        jz 19f
        fchs
19:
.endm

/* A frame of 12-byte slots for extended temporaries. */
.macro ENTER_FRAME size
        pushl %ebp
        movl %esp, %ebp
        subl $\size, %esp
.endm
.macro LEAVE_FRAME
        leave
.endm
.macro LD slot
        fldt \slot(%ebp)
.endm
.macro ST slot
        fstpt \slot(%ebp)
.endm
#define S1 -12
#define S2 -24
#define S3 -36
#define S4 -48
#define S5 -60
#define S6 -72
#define S7 -84
#define S8 -96

.macro ROUTINE name
        .globl \name
        .hidden \name
        .type \name, @function
\name:
.endm
.macro LOCAL_ROUTINE name
        .type \name, @function
\name:
.endm

/* ---------------------------------------------------------------------
   Building blocks (real): [v] -> [result].
   --------------------------------------------------------------------- */

/* e^v - 1 as 2^(v log2 e) - 1: the power is split into n = round(t) and
   f = t - n; 2^f - 1 comes from the unit's f2xm1, which keeps small v
   accurate when n is 0. +Inf gives +Inf, -Inf gives -1. */
LOCAL_ROUTINE zr_expm1
        pushl %eax
        fldl2e
        fmulp                           /* [t] */
        EXAMINE
        movb %ah, %al
        andb $0x45, %al
        cmpb $0x05, %al
        je 2f
        fld %st(0)
        frndint                         /* [n, t] */
        fxch
        fsub %st(1), %st                /* [f, n] */
        f2xm1                           /* [2^f - 1, n] */
        fldz
        fucomip %st(2), %st             /* n == 0 (or NaN): done */
        je 1f
        fld1
        faddp                           /* [2^f, n] */
        fscale
        fstp %st(1)                     /* [2^t] */
        fld1
        SUB_NEXT_MINUS_TOP              /* [2^t - 1] */
        popl %eax
        ret
1:      fstp %st(1)
        popl %eax
        ret
2:      testb $0x02, %ah                /* an infinity */
        jz 3f
        fstp %st(0)
        fld1
        fchs
3:      popl %eax
        ret
        .size zr_expm1, .-zr_expm1

/* ln(1 + y): the unit's log2(1 + y) where it is defined (abs(y) at most
   0.29289), else log2 of 1 + y; times ln 2. */
ROUTINE ExtLnP1
        fld %st(0)
        fabs
        FLD_SINGLE SINGLE_LN1P_LIMIT
        fucomip %st(1), %st             /* limit < abs(y)? */
        fstp %st(0)
        jb 1f
        fldln2
        fxch
        fyl2xp1
        ret
1:      fldln2
        fxch
        fld1
        faddp
        fyl2x
        ret
        .size ExtLnP1, .-ExtLnP1

/* [a] -> [cos a, sin a]; angles beyond the unit's range (2^63) are
   reduced by 2 pi first. */
LOCAL_ROUTINE zr_sincos
        pushl %eax
        fsincos
        fnstsw %ax
        testb $0x04, %ah
        jz 2f
        fldpi
        fadd %st(0), %st
        fxch                            /* [a, 2 pi] */
1:      fprem1
        fnstsw %ax
        testb $0x04, %ah
        jnz 1b
        fstp %st(1)
        fsincos
2:      popl %eax
        ret
        .size zr_sincos, .-zr_sincos

/* ---------------------------------------------------------------------
   Slots 0 to 8: real functions.
   --------------------------------------------------------------------- */

/* sinh x = s (t + t / (t + 1)), t = e^abs(x) - 1, s = 0.5 with the sign
   of x. When t overflows the result is the infinity of x's sign. */
ROUTINE ExtSinh
        pushl %eax
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        je 9f                           /* infinities stay */
        fld %st(0)
        fabs
        call zr_expm1                   /* [t, x] */
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        je 1f
        fld %st(0)
        fld1
        fadd %st(1), %st                /* [t + 1, t, t, x] */
        DIV_NEXT_BY_TOP                 /* [t / (t + 1), t, x] */
        faddp
        FLD_SINGLE SINGLE_HALF
        fmulp                           /* [r, x] */
1:      APPLY_SIGN_OF_NEXT
9:      popl %eax
        ret
        .size ExtSinh, .-ExtSinh

/* cosh x = (u + 1/u) / 2, u = e^abs(x). */
ROUTINE ExtCosh
        fabs
        call zr_expm1
        fld1
        faddp                           /* [u] */
        fld1
        fdiv %st(1), %st                /* [1/u, u] */
        faddp
        FLD_SINGLE SINGLE_HALF
        fmulp
        ret
        .size ExtCosh, .-ExtCosh

/* tanh x = t / (t + 2), t = e^(2 abs x) - 1, with the sign of x; an
   infinite x, or a t that overflows, gives 1 with x's sign. */
ROUTINE ExtTanh
        pushl %eax
        fld %st(0)
        fabs
        fadd %st(0), %st
        call zr_expm1                   /* [t, x] */
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        jne 1f
        fstp %st(0)
        fld1
        jmp 2f
1:      fld %st(0)
        FLD_SINGLE SINGLE_TWO
        faddp                           /* [t + 2, t, x] */
        DIV_NEXT_BY_TOP
2:      APPLY_SIGN_OF_NEXT
        popl %eax
        ret
        .size ExtTanh, .-ExtTanh

/* asinh x = ln(1 + y) with y = a + a*a / (1 + sqrt(a*a + 1)), a = abs(x),
   with the sign of x. From a = 2^32 on a*a + 1 is a*a to the unit's
   precision and asinh a = ln a + ln 2, which also keeps huge a and
   infinities from becoming NaN. */
ROUTINE ExtASinh
        pushl %eax
        fld %st(0)
        fabs                            /* [a, x] */
        FLD_SINGLE SINGLE_TWO_32
        fucomip %st(1), %st
        jbe 1f
        fld %st(0)
        fmul %st(0), %st                /* [a*a, a, x] */
        fld %st(0)
        fld1
        faddp
        fsqrt
        fld1
        faddp                           /* [1 + sqrt, a*a, a, x] */
        DIV_NEXT_BY_TOP
        faddp                           /* [y, x] */
        call ExtLnP1
        jmp 2f
1:      fldln2
        fxch
        fyl2x
        fldln2
        faddp
2:      APPLY_SIGN_OF_NEXT
        popl %eax
        ret
        .size ExtASinh, .-ExtASinh

/* acosh x = ln(1 + y) with y = (x - 1) + sqrt((x + 1)(x - 1)); from
   x = 2^32 on ln x + ln 2. Below 1 the square root gives NaN. */
ROUTINE ExtACosh
        FLD_SINGLE SINGLE_TWO_32
        fucomip %st(1), %st
        jbe 1f
        fld %st(0)
        fld1
        SUB_NEXT_MINUS_TOP              /* [x - 1, x] */
        fxch
        fld1
        faddp                           /* [x + 1, x - 1] */
        fmul %st(1), %st
        fsqrt
        faddp                           /* [y] */
        jmp ExtLnP1
1:      fldln2
        fxch
        fyl2x
        fldln2
        faddp
        ret
        .size ExtACosh, .-ExtACosh

/* atanh x = ln(1 + 2a / (1 - a)) / 2, a = abs(x), with the sign of x;
   abs(x) > 1 gives the extended NaN and abs(x) = 1 an infinity. */
ROUTINE ExtATanh
        pushl %eax
        fld %st(0)
        fabs                            /* [a, x] */
        fld1
        fucomip %st(1), %st
        jp 1f
        jb 3f                           /* 1 < a */
1:      fld1
        fsub %st(1), %st                /* [1 - a, a, x] */
        fxch
        fadd %st(0), %st                /* [2a, 1 - a, x] */
        DIV_TOP_BY_NEXT
        call ExtLnP1
        FLD_SINGLE SINGLE_HALF
        fmulp
        APPLY_SIGN_OF_NEXT
        popl %eax
        ret
3:      fstp %st(0)
        fstp %st(0)
        FLD_NAN
        popl %eax
        ret
        .size ExtATanh, .-ExtATanh

/* 2^x = 2^f * 2^n, n = x rounded, f = x - n; +Inf stays, -Inf gives 0. */
ROUTINE ExtExp2
        pushl %eax
        EXAMINE
        movb %ah, %al
        andb $0x45, %al
        cmpb $0x05, %al
        jne 1f
        testb $0x02, %ah
        jz 2f
        fstp %st(0)
        fldz
        jmp 2f
1:      fld %st(0)
        frndint                         /* [n, x] */
        fxch
        fsub %st(1), %st                /* [f, n] */
        f2xm1
        fld1
        faddp
        fscale
        fstp %st(1)
2:      popl %eax
        ret
        .size ExtExp2, .-ExtExp2

/* x^y with x on top and y below. */
ROUTINE ExtPow
        pushl %eax
        EXAMINE
        andb $0x45, %ah
        cmpb $0x01, %ah
        jne 1f
        fstp %st(1)                     /* x NaN: x */
        popl %eax
        ret
1:      fldz
        fucomip %st(1), %st
        je 4f                           /* x = 0 */
        jb 2f                           /* 0 < x */
        /* x < 0: y must be a 32-bit integer; its parity gives the sign. */
        subl $4, %esp
        fld %st(1)
        fistpl (%esp)
        fildl (%esp)                    /* [n, x, y] */
        fucomip %st(2), %st
        jp 5f
        jne 5f
        fabs
        fyl2x
        call ExtExp2
        testb $1, (%esp)
        jz 3f
        fchs
3:      addl $4, %esp
        popl %eax
        ret
5:      addl $4, %esp
        fstp %st(0)
        fstp %st(0)
        FLD_NAN
        popl %eax
        ret
2:      fyl2x                           /* [y log2 x] */
        call ExtExp2
        popl %eax
        ret
4:      fstp %st(0)                     /* x = 0: [y] */
        fldz
        fucomip %st(1), %st
        je 6f                           /* y = 0 (or NaN): 1 */
        jb 7f                           /* y > 0: 0 */
        fstp %st(0)
        fld1
        fldz
        DIV_NEXT_BY_TOP                 /* 1/0 */
        popl %eax
        ret
6:      fstp %st(0)
        fld1
        popl %eax
        ret
7:      fstp %st(0)
        fldz
        popl %eax
        ret
        .size ExtPow, .-ExtPow

/* Slot 9: the unit's status word. */
        .globl CheckFPStat
        .type CheckFPStat, @function
CheckFPStat:
        xorl %eax, %eax
        fnstsw %ax
        ret
        .size CheckFPStat, .-CheckFPStat

/* ---------------------------------------------------------------------
   Slots 16 and 17: polar and rectangular forms. The operands are stored,
   the whole unit is saved (which also leaves it empty, with the control
   word 0x037F), the results are computed and stored, the unit is restored
   and the results are loaded.
   --------------------------------------------------------------------- */

#define POLAR_FRAME (48 + 108)
#define SAVE_AREA -(48 + 108)

/* [r, a] -> [r cos a, r sin a]. For an infinite r a component whose
   cosine or sine is exactly 0 is 0. */
ROUTINE ExtPolarToRect
        ENTER_FRAME POLAR_FRAME
        pushl %eax
        ST S1                           /* r */
        ST S2                           /* a */
        fnsave SAVE_AREA(%ebp)
        LD S2
        call zr_sincos                  /* [c, s] */
        LD S1
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        je 3f
        fmul %st(1), %st
        ST S3                           /* x */
        fstp %st(0)
        LD S1
        fmulp
        ST S4                           /* y */
        jmp 9f
3:      fstp %st(0)                     /* infinite r: [c, s] */
        fldz
        fucomip %st(1), %st
        jne 4f
        ST S3                           /* cos 0: x = the zero */
        jmp 5f
4:      LD S1
        fmulp
        ST S3
5:      fldz
        fucomip %st(1), %st
        jne 6f
        ST S4
        jmp 9f
6:      LD S1
        fmulp
        ST S4
9:      frstor SAVE_AREA(%ebp)
        LD S4
        LD S3
        popl %eax
        LEAVE_FRAME
        ret
        .size ExtPolarToRect, .-ExtPolarToRect

/* [x, y] -> [magnitude, angle]. */
ROUTINE ExtRectToPolar
        ENTER_FRAME POLAR_FRAME
        pushl %eax
        ST S1                           /* x */
        ST S2                           /* y */
        fnsave SAVE_AREA(%ebp)
        LD S1
        EXAMINE
        andb $0x45, %ah
        cmpb $0x01, %ah
        jne 1f
        fld %st(0)                      /* x NaN: (x, x) */
        jmp 8f
1:      fldz
        fucomip %st(1), %st
        jne 3f
        fstp %st(0)                     /* x = 0 */
        LD S2
        fldz
        fucomip %st(1), %st
        jne 2f
        fld %st(0)                      /* y = 0 or NaN: (y, y) */
        jmp 8f
2:      fldpi
        FLD_SINGLE SINGLE_HALF
        fmulp                           /* [pi/2, y] */
        fxch
        EXAMINE
        fabs                            /* [abs y, pi/2] */
        testb $0x02, %ah
        jz 8f
        fxch
        fchs
        fxch
        jmp 8f
3:      fstp %st(0)
        LD S2
        LD S1
        fpatan                          /* [angle] */
        EXAMINE
        andb $0x45, %ah
        cmpb $0x01, %ah
        jne 4f
        fld %st(0)                      /* NaN angle: (angle, angle) */
        jmp 8f
4:      LD S1
        fmul %st(0), %st
        LD S2
        fmul %st(0), %st
        faddp
        fsqrt                           /* [magnitude, angle] */
8:      ST S3                           /* magnitude */
        ST S4                           /* angle */
        frstor SAVE_AREA(%ebp)
        LD S4
        LD S3
        popl %eax
        LEAVE_FRAME
        ret
        .size ExtRectToPolar, .-ExtRectToPolar

/* ---------------------------------------------------------------------
   Complex building blocks: [x, y] -> [re, im].
   --------------------------------------------------------------------- */

/* sqrt z: the square root of the magnitude with half the angle. */
LOCAL_ROUTINE zr_csqrt
        call ExtRectToPolar             /* [r, a] */
        fsqrt
        fxch
        FLD_SINGLE SINGLE_HALF
        fmulp
        fxch
        jmp ExtPolarToRect
        .size zr_csqrt, .-zr_csqrt

/* ln z = (ln of the magnitude, angle). */
LOCAL_ROUTINE zr_cln
        call ExtRectToPolar
        fldln2
        fxch
        fyl2x
        ret
        .size zr_cln, .-zr_cln

/* [x, y] in S1, S2 -> [sr, si] = sqrt(1 - z*z) */
.macro SQRT_ONE_MINUS_Z_SQUARED
        LD S1
        LD S2
        fmulp
        fadd %st(0), %st
        fchs                            /* [-2xy] */
        LD S2
        fmul %st(0), %st                /* [y*y, -2xy] */
        fld1
        LD S1
        fmul %st(0), %st                /* [x*x, 1, y*y, -2xy] */
        SUB_NEXT_MINUS_TOP
        faddp                           /* [1 - x*x + y*y, -2xy] */
        call zr_csqrt
.endm

/* With targ and harg slots holding the arguments: S3 cos t, S4 sin t,
   S5 cosh h, S6 sinh h, of the arguments or (twice = 1) of their doubles. */
.macro TRIG_HYP targ, harg, twice
        LD \targ
        .if \twice
        fadd %st(0), %st
        .endif
        call zr_sincos
        ST S3
        ST S4
        LD \harg
        .if \twice
        fadd %st(0), %st
        .endif
        call ExtCosh
        ST S5
        LD \harg
        .if \twice
        fadd %st(0), %st
        .endif
        call ExtSinh
        ST S6
.endm

/* ---------------------------------------------------------------------
   Slots 10 to 15: inverse functions.
   --------------------------------------------------------------------- */

/* acos z = -i ln(z + i sqrt(1 - z*z)) */
ROUTINE CxACos
        ENTER_FRAME 24
        ST S1
        ST S2
        SQRT_ONE_MINUS_Z_SQUARED        /* [sr, si] */
        LD S2
        faddp                           /* [y + sr, si] */
        fxch
        LD S1
        SUB_TOP_MINUS_NEXT              /* [x - si, y + sr] */
        call zr_cln                     /* [lr, li] */
        fchs
        fxch                            /* [li, -lr] */
        LEAVE_FRAME
        ret
        .size CxACos, .-CxACos

/* acosh z = i acos z */
ROUTINE CxACosh
        call CxACos                     /* [ar, ai] */
        fxch
        fchs                            /* [-ai, ar] */
        ret
        .size CxACosh, .-CxACosh

/* asin z = -i ln(iz + sqrt(1 - z*z)) */
ROUTINE CxASin
        ENTER_FRAME 24
        ST S1
        ST S2
        SQRT_ONE_MINUS_Z_SQUARED        /* [sr, si] */
        LD S2
        SUB_NEXT_MINUS_TOP              /* [sr - y, si] */
        fxch
        LD S1
        faddp
        fxch                            /* [sr - y, si + x] */
        call zr_cln
        fchs
        fxch                            /* [li, -lr] */
        LEAVE_FRAME
        ret
        .size CxASin, .-CxASin

/* asinh z = -i asin(iz) */
ROUTINE CxASinh
        fxch
        fchs                            /* iz = [-y, x] */
        call CxASin                     /* [ar, ai] */
        fchs
        fxch                            /* [ai, -ar] */
        ret
        .size CxASinh, .-CxASinh

/* atan z = -i atanh(iz), a real part of -0 taken as +0 first */
ROUTINE CxATan
        fldz
        faddp
        fxch
        fchs                            /* iz = [-y, x] */
        call CxATanh                    /* [hr, hi] */
        fchs
        fxch                            /* [hi, -hr] */
        ret
        .size CxATan, .-CxATan

/* atanh z = (ln(1 + z) - ln(1 - z)) / 2 */
ROUTINE CxATanh
        ENTER_FRAME 48
        ST S1
        ST S2
        LD S2
        LD S1
        fld1
        faddp                           /* [1 + x, y] */
        call zr_cln
        ST S3
        ST S4                           /* ln(1 + z) */
        LD S2
        fchs
        fld1
        LD S1
        SUB_NEXT_MINUS_TOP              /* [1 - x, -y] */
        call zr_cln                     /* [l2r, l2i] */
        LD S3
        SUB_TOP_MINUS_NEXT              /* [l1r - l2r, l2i] */
        FLD_SINGLE SINGLE_HALF
        fmulp
        fxch                            /* [l2i, re] */
        LD S4
        SUB_TOP_MINUS_NEXT              /* [l1i - l2i, re] */
        FLD_SINGLE SINGLE_HALF
        fmulp
        fxch                            /* [re, im] */
        LEAVE_FRAME
        ret
        .size CxATanh, .-CxATanh

/* ---------------------------------------------------------------------
   Slots 18 to 29: arithmetic, trigonometric and hyperbolic functions.
   --------------------------------------------------------------------- */

/* 1/z = (x, -y) / (x*x + y*y) */
ROUTINE CxRecip
        ENTER_FRAME 24
        ST S1
        ST S2
        LD S1
        fmul %st(0), %st
        LD S2
        fmul %st(0), %st
        faddp                           /* [d] */
        LD S2
        fchs
        fdiv %st(1), %st                /* [-y/d, d] */
        fxch
        LD S1
        DIV_TOP_BY_NEXT                 /* [x/d, -y/d] */
        LEAVE_FRAME
        ret
        .size CxRecip, .-CxRecip

/* sin z / z, and (1, 0) when both parts test equal to 0 (a NaN part
   tests equal). */
ROUTINE CxSinc
        fldz
        fucomip %st(1), %st
        jne 1f
        fldz
        fucomip %st(2), %st
        jne 1f
        fstp %st(0)
        fstp %st(0)
        fldz
        fld1
        ret
1:      ENTER_FRAME 24
        ST S1
        ST S2
        LD S2
        LD S1
        call CxSin                      /* [sr, si] */
        LD S2
        LD S1
        call CxDiv
        LEAVE_FRAME
        ret
        .size CxSinc, .-CxSinc

/* cot z = 1 / tan z */
ROUTINE CxCot
        call CxTan
        jmp CxRecip
        .size CxCot, .-CxCot

/* tan z = (sin 2x, sinh 2y) / (cos 2x + cosh 2y); where the denominator
   overflows the imaginary part is 1 with the sign of y. */
ROUTINE CxTan
        ENTER_FRAME 72
        pushl %eax
        ST S1
        ST S2
        TRIG_HYP S1, S2, 1
        LD S3
        LD S5
        faddp                           /* [den] */
        LD S4
        fdiv %st(1), %st                /* [re, den] */
        fxch
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        jne 1f
        fstp %st(0)
        LD S6
        fld1
        APPLY_SIGN_OF_NEXT              /* [im, re] */
        fxch
        jmp 2f
1:      LD S6
        DIV_TOP_BY_NEXT                 /* [im, re] */
        fxch
2:      popl %eax
        LEAVE_FRAME
        ret
        .size CxTan, .-CxTan

/* tanh z = (sinh 2x, sin 2y) / (cosh 2x + cos 2y); where the denominator
   overflows the real part is 1 with the sign of x. */
ROUTINE CxTanh
        ENTER_FRAME 72
        pushl %eax
        ST S1
        ST S2
        TRIG_HYP S2, S1, 1
        LD S3
        LD S5
        faddp                           /* [den] */
        LD S4
        fdiv %st(1), %st                /* [im, den] */
        fxch
        EXAMINE
        andb $0x45, %ah
        cmpb $0x05, %ah
        jne 1f
        fstp %st(0)
        LD S6
        fld1
        APPLY_SIGN_OF_NEXT              /* [re, im] */
        jmp 2f
1:      LD S6
        DIV_TOP_BY_NEXT                 /* [re, im] */
2:      popl %eax
        LEAVE_FRAME
        ret
        .size CxTanh, .-CxTanh

/* cos z = (cos x cosh y, -sin x sinh y) */
ROUTINE CxCos
        ENTER_FRAME 72
        ST S1
        ST S2
        TRIG_HYP S1, S2, 0
        LD S4
        LD S6
        fmulp
        fchs
        LD S3
        LD S5
        fmulp
        LEAVE_FRAME
        ret
        .size CxCos, .-CxCos

/* cosh z = (cosh x cos y, sinh x sin y) */
ROUTINE CxCosh
        ENTER_FRAME 72
        ST S1
        ST S2
        TRIG_HYP S2, S1, 0
        LD S6
        LD S4
        fmulp
        LD S5
        LD S3
        fmulp
        LEAVE_FRAME
        ret
        .size CxCosh, .-CxCosh

/* [c, d, e, f] -> (e + if) / (c + id)
              = ((ec + fd) + i(fc - ed)) / (c*c + d*d) */
ROUTINE CxDiv
        ENTER_FRAME 60
        ST S1
        ST S2
        ST S3
        ST S4
        LD S1
        fmul %st(0), %st
        LD S2
        fmul %st(0), %st
        faddp                           /* [den] */
        LD S4
        LD S1
        fmulp                           /* [fc, den] */
        LD S3
        LD S2
        fmulp                           /* [ed, fc, den] */
        SUB_NEXT_MINUS_TOP              /* [fc - ed, den] */
        fdiv %st(1), %st
        ST S5                           /* im */
        LD S3
        LD S1
        fmulp
        LD S4
        LD S2
        fmulp
        faddp                           /* [ec + fd, den] */
        DIV_TOP_BY_NEXT                 /* [re] */
        LD S5
        fxch
        LEAVE_FRAME
        ret
        .size CxDiv, .-CxDiv

/* Each part split into significand and binary exponent; a part equal to 0
   gives 0 and 0. */
.macro MANT_EXP src, mant, exp
        LD \src
        fldz
        fucomip %st(1), %st
        jp 28f
        jne 28f
        ST \mant
        fldz
        ST \exp
        jmp 29f
28:     fxtract                         /* [significand, exponent] */
        ST \mant
        ST \exp
29:
.endm

ROUTINE CxMantExp
        ENTER_FRAME 72
        ST S1
        ST S2
        MANT_EXP S2, S3, S4
        MANT_EXP S1, S5, S6
        LD S3
        LD S5
        LD S4
        LD S6                           /* [exp x, exp y, mant x, mant y] */
        LEAVE_FRAME
        ret
        .size CxMantExp, .-CxMantExp

/* sin z = (sin x cosh y, cos x sinh y) */
ROUTINE CxSin
        ENTER_FRAME 72
        ST S1
        ST S2
        TRIG_HYP S1, S2, 0
        LD S3
        LD S6
        fmulp
        LD S4
        LD S5
        fmulp
        LEAVE_FRAME
        ret
        .size CxSin, .-CxSin

/* [cos re, cos im, sin re, sin im]; the four products go through memory
   so that no more than four registers are in use. */
ROUTINE CxSinCos
        ENTER_FRAME 96
        ST S1
        ST S2
        TRIG_HYP S1, S2, 0
        LD S3
        LD S6
        fmulp
        ST S1                           /* sin im */
        LD S4
        LD S5
        fmulp
        ST S2                           /* sin re */
        LD S4
        LD S6
        fmulp
        fchs
        ST S7                           /* cos im */
        LD S3
        LD S5
        fmulp
        ST S8                           /* cos re */
        LD S1
        LD S2
        LD S7
        LD S8
        LEAVE_FRAME
        ret
        .size CxSinCos, .-CxSinCos

/* sinh z = (sinh x cos y, cosh x sin y) */
ROUTINE CxSinh
        ENTER_FRAME 72
        ST S1
        ST S2
        TRIG_HYP S2, S1, 0
        LD S5
        LD S4
        fmulp
        LD S6
        LD S3
        fmulp
        LEAVE_FRAME
        ret
        .size CxSinh, .-CxSinh
