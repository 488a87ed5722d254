# Shared by the demo world's scripts (sourced).

# running PID: alive and not a zombie (a zombie has ended; it only waits to be
# reaped by its parent).
running() { kill -0 "$1" 2>/dev/null && ! grep -q '^[^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
