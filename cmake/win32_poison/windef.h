#error "windef.h in window-free code: it belongs in platform/ or shell/"
