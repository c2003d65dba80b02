// The console's command language lives in this library.
