// Entry points of the extended-precision routines that take their operands
// on the x87 register stack and leave their results there (see
// fpu_stack_routines.S for each one's stack effect). They are reached
// through the routine table of compiled code and cannot be called as C
// functions; only their addresses are taken.
#pragma once

extern "C" {
void ExtSinh(void);
void ExtCosh(void);
void ExtTanh(void);
void ExtASinh(void);
void ExtACosh(void);
void ExtATanh(void);
void ExtLnP1(void);
void ExtPow(void);
void ExtExp2(void);
void CxACos(void);
void CxACosh(void);
void CxASin(void);
void CxASinh(void);
void CxATan(void);
void CxATanh(void);
void ExtPolarToRect(void);
void ExtRectToPolar(void);
void CxRecip(void);
void CxSinc(void);
void CxCot(void);
void CxTan(void);
void CxTanh(void);
void CxCos(void);
void CxCosh(void);
void CxDiv(void);
void CxMantExp(void);
void CxSin(void);
void CxSinCos(void);
void CxSinh(void);
}
