/* Stands in for libX11.so.6 on a machine where the real one is missing or unusable: it
   loads, but offers none of the functions the editor needs. */
int zorv_stub_libx11 = 1;
