/* A preloaded library that time-stamps each frame's start (the loop's event poll), each buffer
   swap and each texture upload of a window program, for measuring it from outside. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;

static FILE* out;
static char buf[1 << 20];

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

__attribute__((constructor)) static void start(void) {
  const char* path = getenv("FRAMETRACE_OUT");
  if (path == NULL) return;
  out = fopen(path, "w");
  if (out == NULL) return;
  setvbuf(out, buf, _IOFBF, sizeof buf);
  fprintf(out, "B %lld\n", now_ns());
}

__attribute__((destructor)) static void stop(void) {
  if (out != NULL) fflush(out);
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

void glfwPollEvents(void) {
  static void (*real)(void);
  if (real == NULL) real = (void (*)(void))next("glfwPollEvents");
  real();
  if (out != NULL) fprintf(out, "P %lld\n", now_ns());
}

void glfwSwapBuffers(void* window) {
  static void (*real)(void*);
  if (real == NULL) real = (void (*)(void*))next("glfwSwapBuffers");
  long long t0 = now_ns();
  real(window);
  if (out != NULL) fprintf(out, "S %lld %lld\n", t0, now_ns());
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const void* pixels) {
  static void (*real)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  if (real == NULL) real = (void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))next("glTexImage2D");
  long long t0 = now_ns();
  real(target, level, internal, w, h, border, format, type, pixels);
  /* "new": storage made (and filled when pixels is set); "sub": rows filled. */
  if (out != NULL) fprintf(out, "U %lld %lld %lld new %d\n", t0, now_ns(), (long long)w * h * 4, pixels != NULL);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                     const void* pixels) {
  static void (*real)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
  if (real == NULL) real = (void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))next("glTexSubImage2D");
  long long t0 = now_ns();
  real(target, level, x, y, w, h, format, type, pixels);
  if (out != NULL) fprintf(out, "U %lld %lld %lld sub\n", t0, now_ns(), (long long)w * h * 4);
}
