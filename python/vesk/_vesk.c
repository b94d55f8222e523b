/*
 * vesk._vesk: the functions of libvesk-array.so.1 as numpy ufuncs.
 *
 * Each ufunc has one loop, on binary64 (d->d, dd->d, d->dd); numpy's type
 * resolution casts every other real and integer dtype to float64 (safe
 * casting) and refuses the rest (complex, object, strings, datetimes) with a
 * TypeError.  The ufunc machinery hands the loop runs of elements with a byte
 * step per operand: runs whose operands are all contiguous go to the array
 * function directly, others through buffers of BLOCK elements on the stack,
 * and an operand of step 0 (a broadcast scalar) fills its buffer once.
 *
 * The loops need no Python API, so numpy runs them without the GIL.  The
 * floating-point status flags are not part of the results (the lanes and the
 * scalar code raise different ones for the same bits): each loop leaves the
 * four numpy reads (divide-by-zero, overflow, underflow, invalid) as it found
 * them, and numpy's error handling (np.errstate) sees nothing.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>

#include <fenv.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vesk_array.h"

/* Elements per buffer.  A strided run alternates its copies with the array
 * function's work block by block; short blocks keep the copies' cache misses
 * spread among the computation (a[::2] of 10^6 elements, from memory), and
 * the function's fixed cost per call stays small beside 64 elements. */
enum { BLOCK = 64 };

/* The status flags numpy's error handling reads. */
#define NUMPY_FLAGS (FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID)

typedef void (*unary_fn)(const double *x, double *r, size_t n);
typedef void (*binary_fn)(const double *x, const double *y, double *r, size_t n);
typedef void (*pair_fn)(const double *x, double *s, double *c, size_t n);

/* An operand of one run: its first byte, its step, and a buffer for the
 * steps that are not one double. */
typedef struct {
  char *data;
  npy_intp step;
  double buffer[BLOCK];
} operand;

/* The strided copies, on locals the compiler keeps in registers (a store
 * through memcpy may alias any object, the operand's own fields too), four
 * elements a step with their loads (or stores) issued together. */
static void gather(double *restrict b, const char *restrict p, npy_intp step, npy_intp m) {
  npy_intp k = 0;
  for (; k + 4 <= m; k += 4, p += 4 * step) {
    double v0, v1, v2, v3;
    memcpy(&v0, p, sizeof v0);
    memcpy(&v1, p + step, sizeof v1);
    memcpy(&v2, p + 2 * step, sizeof v2);
    memcpy(&v3, p + 3 * step, sizeof v3);
    b[k] = v0;
    b[k + 1] = v1;
    b[k + 2] = v2;
    b[k + 3] = v3;
  }
  for (; k < m; ++k, p += step) memcpy(&b[k], p, sizeof(double));
}
static void scatter(char *restrict p, npy_intp step, const double *restrict b, npy_intp m) {
  npy_intp k = 0;
  for (; k + 4 <= m; k += 4, p += 4 * step) {
    const double v0 = b[k], v1 = b[k + 1], v2 = b[k + 2], v3 = b[k + 3];
    memcpy(p, &v0, sizeof v0);
    memcpy(p + step, &v1, sizeof v1);
    memcpy(p + 2 * step, &v2, sizeof v2);
    memcpy(p + 3 * step, &v3, sizeof v3);
  }
  for (; k < m; ++k, p += step) memcpy(p, &b[k], sizeof(double));
}

/* The buffer is left unset: every element is written before it is read. */
static void start(operand *op, char *data, npy_intp step) {
  op->data = data;
  op->step = step;
}

/* The doubles [i, i + m) of an input: in place when contiguous, else copied
 * into the buffer (for step 0 at the first block only: the same value). */
static const double *input_block(operand *op, npy_intp i, npy_intp m) {
  if (op->step == (npy_intp)sizeof(double)) return (const double *)(op->data + i * op->step);
  if (op->step == 0) {
    if (i == 0) {
      double v;
      memcpy(&v, op->data, sizeof v);
      for (npy_intp k = 0; k < BLOCK; ++k) op->buffer[k] = v;
    }
    return op->buffer;
  }
  gather(op->buffer, op->data + i * op->step, op->step, m);
  return op->buffer;
}

/* Where the doubles [i, i + m) of a result go first: in place when
 * contiguous, else the buffer, which output_block then copies out. */
static double *output_place(operand *op, npy_intp i) {
  return op->step == (npy_intp)sizeof(double) ? (double *)(op->data + i * op->step) : op->buffer;
}

static void output_block(const operand *op, npy_intp i, npy_intp m) {
  if (op->step == (npy_intp)sizeof(double)) return;
  scatter(op->data + i * op->step, op->step, op->buffer, m);
}

static int contiguous(npy_intp step) { return step == (npy_intp)sizeof(double); }

/* Whether an input and a result share bytes other than element for element
 * (the same first element and step, not 0).  numpy hands such operands to
 * the loop for its reductions and accumulations (result[i] = f(result[i-1],
 * y[i]), with the result's step 0 or a shifted view), which need the
 * elements one after another. */
static int chained(const char *a, npy_intp a_step, const char *b, npy_intp b_step, npy_intp n) {
  if (a == b && a_step == b_step && a_step != 0) return 0;
  const char *a_lo = a + (a_step < 0 ? (n - 1) * a_step : 0), *a_hi = a + (a_step > 0 ? (n - 1) * a_step : 0);
  const char *b_lo = b + (b_step < 0 ? (n - 1) * b_step : 0), *b_hi = b + (b_step > 0 ? (n - 1) * b_step : 0);
  return a_lo < b_hi + sizeof(double) && b_lo < a_hi + sizeof(double);
}

static npy_intp block_size(npy_intp n, npy_intp i) { return n - i < BLOCK ? n - i : BLOCK; }

/* The floating-point control state the array functions compute in (the
 * library's src/array/environment.h): round to nearest, no flush to zero,
 * every exception masked.  Each array call of a caller in another state sets
 * that state for the call and restores the caller's afterwards; a run of many
 * calls (the blocks of a strided run, the elements of a chained one) enters
 * it once instead, so that every call finds it set.  The caller's control
 * bits come back bit for bit; the status flags stay sticky, the caller's and
 * the calls' together, as one call of the library leaves them. */
#if defined(__x86_64__)
typedef unsigned control;
enum { CONTROL_FLAGS = 0x3F, CONTROL_DEFAULT = 0x1F80 }; /* MXCSR: IE..PE; masks set, nearest, FTZ and DAZ clear */
static control control_read(void) {
  control c;
  __asm__ volatile("stmxcsr %0" : "=m"(c));
  return c;
}
static void control_write(control c) { __asm__ volatile("ldmxcsr %0" : : "m"(c) : "memory"); }
static int control_is_default(control c) { return (c & ~(control)CONTROL_FLAGS) == CONTROL_DEFAULT; }
static void control_enter(control caller) { control_write(CONTROL_DEFAULT | (caller & CONTROL_FLAGS)); }
static void control_leave(control caller) { control_write(caller | (control_read() & CONTROL_FLAGS)); }
#elif defined(__aarch64__)
typedef uint64_t control; /* FPCR, all zero in the default state; the flags are FPSR's */
static control control_read(void) {
  control c;
  __asm__ volatile("mrs %0, fpcr" : "=r"(c));
  return c;
}
static void control_write(control c) { __asm__ volatile("msr fpcr, %0" : : "r"(c) : "memory"); }
static int control_is_default(control c) { return c == 0; }
static void control_enter(control caller) {
  (void)caller;
  control_write(0);
}
static void control_leave(control caller) { control_write(caller); }
#else
/* Not known here: each array call sets the state for itself. */
typedef int control;
static control control_read(void) { return 0; }
static int control_is_default(control c) { return c == 0; }
static void control_enter(control caller) { (void)caller; }
static void control_leave(control caller) { (void)caller; }
#endif

/* One kind of array function, called on n doubles of its inputs and results. */
typedef struct {
  int nin, nout;
  void (*call)(const void *fn, const double *const *in, double *const *out, size_t n);
} kind;

static void call_unary(const void *fn, const double *const *in, double *const *out, size_t n) {
  (*(const unary_fn *)fn)(in[0], out[0], n);
}
static void call_binary(const void *fn, const double *const *in, double *const *out, size_t n) {
  (*(const binary_fn *)fn)(in[0], in[1], out[0], n);
}
static void call_pair(const void *fn, const double *const *in, double *const *out, size_t n) {
  (*(const pair_fn *)fn)(in[0], out[0], out[1], n);
}
static const kind unary = {1, 1, call_unary}, binary = {2, 1, call_binary}, pair = {1, 2, call_pair};

/* The inner loop of every ufunc: operands 0 .. nin-1 are the inputs, the
 * others the results, each with its byte step. */
static void run(const kind *k, const void *fn, char **args, npy_intp n, npy_intp const *steps) {
  const int nops = k->nin + k->nout;
  int chain = 0, all_contiguous = 1;
  for (int i = 0; i < nops; ++i) {
    all_contiguous &= contiguous(steps[i]);
    for (int j = i + 1; j < nops; ++j)
      if (j >= k->nin) chain |= chained(args[i], steps[i], args[j], steps[j], n);
  }
  const int before = fetestexcept(NUMPY_FLAGS);
  const control caller = control_read();
  const int switched = (chain || !all_contiguous) && !control_is_default(caller);
  if (switched) control_enter(caller);
  if (chain) {
    /* Element after element, each result stored (in order) before the next
     * element is read. */
    double x[2], r[2];
    const double *in[2] = {&x[0], &x[1]};
    double *out[2] = {&r[0], &r[1]};
    for (npy_intp e = 0; e < n; ++e) {
      for (int i = 0; i < k->nin; ++i) memcpy(&x[i], args[i] + e * steps[i], sizeof(double));
      k->call(fn, in, out, 1);
      for (int i = 0; i < k->nout; ++i) memcpy(args[k->nin + i] + e * steps[k->nin + i], &r[i], sizeof(double));
    }
  } else if (all_contiguous) {
    const double *in[2] = {(const double *)args[0], (const double *)args[1]};
    double *out[2] = {(double *)args[k->nin], (double *)args[nops - 1]};
    k->call(fn, in, out, (size_t)n);
  } else {
    operand ops[3];
    for (int i = 0; i < nops; ++i) start(&ops[i], args[i], steps[i]);
    for (npy_intp e = 0; e < n; e += BLOCK) {
      const npy_intp m = block_size(n, e);
      const double *in[2] = {NULL, NULL};
      double *out[2] = {NULL, NULL};
      for (int i = 0; i < k->nin; ++i) in[i] = input_block(&ops[i], e, m);
      for (int i = 0; i < k->nout; ++i) out[i] = output_place(&ops[k->nin + i], e);
      k->call(fn, in, out, (size_t)m);
      for (int i = 0; i < k->nout; ++i) output_block(&ops[k->nin + i], e, m);
    }
  }
  if (switched) control_leave(caller);
  const int raised = fetestexcept(NUMPY_FLAGS) & ~before;
  if (raised) feclearexcept(raised);
}

static void unary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  run(&unary, data, args, dimensions[0], steps);
}
static void binary_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  run(&binary, data, args, dimensions[0], steps);
}
static void pair_loop(char **args, npy_intp const *dimensions, npy_intp const *steps, void *data) {
  run(&pair, data, args, dimensions[0], steps);
}

static char unary_types[] = {NPY_DOUBLE, NPY_DOUBLE};
static char binary_types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};
static char pair_types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE};

static PyUFuncGenericFunction unary_loops[] = {unary_loop};
static PyUFuncGenericFunction binary_loops[] = {binary_loop};
static PyUFuncGenericFunction pair_loops[] = {pair_loop};

/* Each ufunc's loop data: a pointer to its array function (numpy keeps the
 * data array, so these are static). */
static unary_fn exp_fn = vesk_array_Exp, log_fn = vesk_array_Log, sqrt_fn = vesk_array_Sqrt,
                sin_fn = vesk_array_Sin, cos_fn = vesk_array_Cos, atan_fn = vesk_array_Atan,
                abs_fn = vesk_array_Abs, floor_fn = vesk_array_Floor;
static binary_fn power_fn = vesk_array_Power, mod_fn = vesk_array_Mod;
static pair_fn sincos_fn = vesk_array_SinCos;

#define DATA(fn) static void *fn##_data[] = {&fn##_fn};
DATA(exp) DATA(log) DATA(sqrt) DATA(sin) DATA(cos) DATA(atan) DATA(abs) DATA(floor)
DATA(power) DATA(mod) DATA(sincos)
#undef DATA

#define RESULTS "  Every result is a float64, bit for bit what the scalar function gives for the\n" \
                "  element cast to float64 (integers, bool, float16 and float32 are cast)."

static const struct {
  const char *name;
  PyUFuncGenericFunction *loops;
  void **data;
  char *types;
  int nin, nout;
  const char *doc;
} ufuncs[] = {
    {"exp", unary_loops, exp_data, unary_types, 1, 1, "exp(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Exp of every element.\n" RESULTS},
    {"log", unary_loops, log_data, unary_types, 1, 1, "log(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Log of every element.\n" RESULTS},
    {"sqrt", unary_loops, sqrt_data, unary_types, 1, 1, "sqrt(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Sqrt of every element.\n" RESULTS},
    {"sin", unary_loops, sin_data, unary_types, 1, 1, "sin(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Sin of every element.\n" RESULTS},
    {"cos", unary_loops, cos_data, unary_types, 1, 1, "cos(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Cos of every element.\n" RESULTS},
    {"atan", unary_loops, atan_data, unary_types, 1, 1, "atan(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Atan of every element.\n" RESULTS},
    {"abs", unary_loops, abs_data, unary_types, 1, 1, "abs(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Abs of every element.\n" RESULTS},
    {"floor", unary_loops, floor_data, unary_types, 1, 1, "floor(x, /, out=None, *, where=True, ...)\n\nvesk_scalar_Floor of every element.\n" RESULTS},
    {"power", binary_loops, power_data, binary_types, 2, 1, "power(x, y, /, out=None, *, where=True, ...)\n\nvesk_scalar_Power(x, y) of every pair of elements, x and y broadcast.\n" RESULTS},
    {"mod", binary_loops, mod_data, binary_types, 2, 1, "mod(x, y, /, out=None, *, where=True, ...)\n\nvesk_scalar_Mod(x, y) of every pair of elements, x and y broadcast.\n" RESULTS},
    {"sincos", pair_loops, sincos_data, pair_types, 1, 2, "sincos(x, /, out=(None, None), *, where=True, ...)\n\n(sine, cosine) of every element, vesk_scalar_SinCos.\n" RESULTS},
};

static PyObject *level(PyObject *self, PyObject *unused) {
  (void)self;
  (void)unused;
  return PyUnicode_FromString(vesk_array_Level());
}

/* FNV-1a over each 64-bit word's eight bytes, least significant first, from
 * FNV-1a's offset basis: the digest vesk selftest computes (verify/digest.h). */
static PyObject *digest(PyObject *self, PyObject *arg) {
  (void)self;
  Py_buffer b;
  if (PyObject_GetBuffer(arg, &b, PyBUF_C_CONTIGUOUS | PyBUF_FORMAT) < 0) return NULL;
  /* numpy's uint64 is "L" (or "Q"), "<L" when the order is given */
  const char *f = b.format + (b.format[0] == '<' || b.format[0] == '=' || b.format[0] == '@');
  if (b.itemsize != (Py_ssize_t)sizeof(uint64_t) || (strcmp(f, "L") != 0 && strcmp(f, "Q") != 0)) {
    PyBuffer_Release(&b);
    PyErr_SetString(PyExc_TypeError, "_digest: a C-contiguous array of native uint64");
    return NULL;
  }
  uint64_t h = 0xCBF29CE484222325u;
  const char *p = b.buf;
  for (Py_ssize_t i = 0; i < b.len / (Py_ssize_t)sizeof(uint64_t); ++i) {
    uint64_t w;
    memcpy(&w, p + i * (Py_ssize_t)sizeof w, sizeof w);
    for (int k = 0; k < 64; k += 8) {
      h ^= (w >> k) & 0xFF;
      h *= 0x100000001B3u;
    }
  }
  PyBuffer_Release(&b);
  return PyLong_FromUnsignedLongLong(h);
}

/* The floating-point control register of this thread, as vesk selftest
 * prints it: the default is the library's (src/array/environment.h), the
 * control bits with the flags left out. */
static PyObject *environment(PyObject *self, PyObject *unused) {
  (void)self;
  (void)unused;
  char text[160];
#if defined(__x86_64__)
  static const char *const rounding[] = {"to nearest", "down", "up", "toward zero"};
  const control c = control_read();
  const int is_default = control_is_default(c);
  snprintf(text, sizeof text, "MXCSR 0x%04X: rounding %s, FTZ %s, DAZ %s, exceptions %s%s", c, rounding[(c >> 13) & 3],
           (c & 0x8000) ? "on" : "off", (c & 0x40) ? "on" : "off", (c & 0x1F80) == 0x1F80 ? "masked" : "not all masked",
           is_default ? " (the default)" : " (NOT the default)");
#elif defined(__aarch64__)
  static const char *const rounding[] = {"to nearest", "up", "down", "toward zero"};
  const control c = control_read();
  snprintf(text, sizeof text, "FPCR 0x%08llX: rounding %s, FZ %s, DN %s, AH %s%s", (unsigned long long)c,
           rounding[(c >> 22) & 3], (c >> 24) & 1 ? "on" : "off", (c >> 25) & 1 ? "on" : "off", (c >> 1) & 1 ? "on" : "off",
           c == 0 ? " (the default)" : " (NOT the default)");
#else
  snprintf(text, sizeof text, "(not known on this architecture)");
#endif
  return PyUnicode_FromString(text);
}

static PyMethodDef methods[] = {
    {"_digest", digest, METH_O,
     "_digest(words)\n\nThe FNV-1a digest of a C-contiguous uint64 array, as vesk selftest computes it."},
    {"_environment", environment, METH_NOARGS,
     "_environment()\n\nThe floating-point control register of the calling thread, described."},
    {"level", level, METH_NOARGS,
     "level()\n\nThe form libvesk-array runs: 'scalar', 'sse2' or 'avx2' on x86-64, 'scalar' or 'asimd' on\n"
     "aarch64 (VESK_ARRAY_LEVEL, else the best the processor has)."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "_vesk", "The functions of libvesk-array.so.1 as numpy ufuncs.", -1, methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__vesk(void) {
  import_array();
  import_umath();
  PyObject *m = PyModule_Create(&module);
  if (m == NULL) return NULL;
  for (size_t i = 0; i < sizeof ufuncs / sizeof ufuncs[0]; ++i) {
    PyObject *f = PyUFunc_FromFuncAndData(ufuncs[i].loops, ufuncs[i].data, ufuncs[i].types, 1, ufuncs[i].nin,
                                          ufuncs[i].nout, PyUFunc_None, ufuncs[i].name, ufuncs[i].doc, 0);
    if (f == NULL || PyModule_AddObject(m, ufuncs[i].name, f) < 0) {
      Py_XDECREF(f);
      Py_DECREF(m);
      return NULL;
    }
  }
  return m;
}
