// exp and log for the statically linked program, without the C library's
// errno wrappers.
//
// The program is linked with --wrap=exp,--wrap=log, so every call of exp
// and log (std::exp, std::log, through Power and the rest) arrives here and
// goes straight to the C library's own computation, the one its exp and log
// call after all. The result is the same double; what is skipped is only the
// setting of errno on overflow, underflow or a bad argument, which nothing in
// the program reads. Faults still trap inside the computation itself, so an
// arithmetic stop keeps its number and context. Linked only when the
// configure check finds these entry points (a static link with the GNU C
// library); elsewhere the program calls exp and log as they are. It sits in
// a folder of its own so that no library or build that takes src/model's
// sources picks it up.

extern "C" {
double __ieee754_exp(double);
double __ieee754_log(double);

// `used`: the link-time optimiser sees no caller until --wrap redirects them.
__attribute__((used)) double __wrap_exp(double x) { return __ieee754_exp(x); }
__attribute__((used)) double __wrap_log(double x) { return __ieee754_log(x); }
}
