#error "ws2tcpip.h in window-free code: it belongs in platform/ or shell/"
