// Text between the engine and Python: what comes from files or paths need
// not be UTF-8, and passes as Python's own file names do.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

// Bytes that are not UTF-8 stand as lone surrogates (surrogateescape).
inline pybind11::str decoded(const std::string& text) {
  return pybind11::reinterpret_steal<pybind11::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape"));
}
