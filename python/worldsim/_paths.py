"""Paths as the engine takes them: bytes, refused as Python's own open() refuses them."""

import os


def engine_path(path, what):
    """``path`` as bytes; ValueError for a NUL in it (which would cut it short) or for an empty one."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError(f"{what}: embedded null byte")
    if not encoded:
        raise ValueError(f"{what} is an empty path ('.' is the working directory)")
    return encoded
