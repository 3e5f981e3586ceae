// Resource ids of the kit's menu bars and their soft-key texts, shared by the resource scripts
// and the code that picks them.
#pragma once
#define KIT_IDS_OK 40107
#define KIT_IDS_CANCEL 40117
#define KIT_IDS_MENU 40088
#define KIT_NOMENU 0xFFFF
