/* MYPANEL's numbers in one place: its bitmap resource ids (mypanel.rc names
 * each picture by them), and the host's tokens and events it uses (the host
 * lists them: panelhost tables). */
#ifndef MYPANEL_H
#define MYPANEL_H

/* Bitmaps. An icon's images take consecutive ids. */
#define BITMAP_FUEL_FACE 100
#define BITMAP_FUEL_NEEDLE 101
#define BITMAP_ALTITUDE_FACE 200
#define BITMAP_AUTOPILOT_FACE 300
#define BITMAP_AUTOPILOT_KNOB 301
#define BITMAP_AUTOPILOT_LAMP 302 /* off; 303 on */

/* Tokens read. */
#define TOKEN_INDICATED_ALTITUDE 74
#define TOKEN_AUTOPILOT_ENGAGED 103
#define TOKEN_FUEL_QUANTITY 386

/* Events sent. */
#define EVENT_AUTOPILOT_SWITCH 65580

#endif
