// Cookie jars: tables that hand out 32-bit cookies (refnums) for fixed-size
// information records. A cookie carries a 12-bit sequence number besides
// its entry index, so a disposed cookie is recognised as dead even after
// its entry was given to a new cookie.
#pragma once

#include "zr/types.h"

struct CookieJarRec;
typedef CookieJarRec **CookieJar;  // a DS handle that is never resized
typedef uInt32 Cookie;             // never 0, never below 0x100000

// A new jar whose cookies carry infoSize bytes each; NULL when memory is
// exhausted or the size is unusable.
ZR_EXPORT CookieJar MCNewBigJar(int32 infoSize);
// A jar of 4-byte information.
ZR_EXPORT CookieJar MCNewJar(void);
ZR_EXPORT MgErr MCDisposeJar(CookieJar jar);

// A new cookie holding a copy of infoSize bytes at info (zeros when info is
// NULL); 0 when the jar is NULL, full, or out of memory.
ZR_EXPORT Cookie MCNewCookie(CookieJar jar, const void *info);
// 0, or 1 when the cookie is not live in this jar. info may be NULL.
ZR_EXPORT MgErr MCDisposeCookie(CookieJar jar, Cookie cookie, void *info);
ZR_EXPORT [[nodiscard]] MgErr MCSetCookieInfo(CookieJar jar, Cookie cookie, const void *info);
ZR_EXPORT [[nodiscard]] MgErr MCGetCookieInfo(CookieJar jar, Cookie cookie, void *info);
// The information inside the jar (stays put until the jar is disposed).
ZR_EXPORT [[nodiscard]] MgErr MCGetCookieInfoPtr(CookieJar jar, Cookie cookie, void **info);
// AZ handle {i32 count, count cookies} of the live cookies in index order,
// made when *list is NULL, else resized.
ZR_EXPORT [[nodiscard]] MgErr MCGetCookieList(CookieJar jar, UHandle *list);
ZR_EXPORT Bool32 MCIsACookie(CookieJar jar, Cookie cookie);
// Adds the number of live cookies to *count.
ZR_EXPORT [[nodiscard]] MgErr MCJarSize(CookieJar jar, int32 *count);
