import Tarvela

// The screens' snack-bar message is the UI kit's: 4 seconds at the bottom of the window, one
// message after the other.
Aviso {}
