/*
 * Sets up the content and sidebar navigation controllers with their navigation bars hidden, and
 * defines both classes as kinds of UINavigationController.
 */
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"

VornContentViewController::VornContentViewController() { setNavigationBarHidden(true); }
VORN_DEFINE_CLASS(VornContentViewController, UINavigationController)

VornSidebarViewController::VornSidebarViewController() { setNavigationBarHidden(true); }
VORN_DEFINE_CLASS(VornSidebarViewController, UINavigationController)
