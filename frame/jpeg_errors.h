// libjpeg's error manager for code that must not end the process. libjpeg
// reports a fatal error through error_exit, which by default calls exit();
// this one keeps the message and jumps back to the setjmp of the plain
// C-style function that called libjpeg. No C++ object with a destructor may
// live in that function's frame, nor be assigned in it after the setjmp.
// Warnings are not printed. Header only: the picture tools use it too.
#pragma once

#include <csetjmp>
#include <cstdarg>
#include <cstdio>

#include <jpeglib.h>

struct TJpegErrors {
    jpeg_error_mgr Base; // first: libjpeg hands back a pointer to it
    std::jmp_buf JumpBack;
    char Message[JMSG_LENGTH_MAX];
};

// Jumps back to the setjmp with a message of the caller's own (printf style).
[[noreturn]] inline void JpegFail(j_common_ptr cinfo, const char *format, ...)
{
    auto *errors = reinterpret_cast<TJpegErrors *>(cinfo->err);
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(errors->Message, sizeof errors->Message, format, args);
    va_end(args);
    std::longjmp(errors->JumpBack, 1);
}

// Prepares `errors`; the result goes into cinfo.err before jpeg_create_*.
inline jpeg_error_mgr *JpegErrors(TJpegErrors &errors)
{
    jpeg_std_error(&errors.Base);
    errors.Base.error_exit = [](j_common_ptr cinfo) {
        auto *errors = reinterpret_cast<TJpegErrors *>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, errors->Message);
        std::longjmp(errors->JumpBack, 1);
    };
    errors.Base.emit_message = [](j_common_ptr, int) {};
    errors.Message[0] = '\0';
    return &errors.Base;
}
