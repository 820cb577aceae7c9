#!/usr/bin/python3
# A stand-in for UDisks2 on a private bus, speaking its interface as far as
# the program uses it: the object manager, optical drives with their block
# devices and file systems, properties and their changes, Drive.Eject and
# Filesystem.Unmount. A test drives it through org.lumbrel.StandIn at
# /org/lumbrel/StandIn: drives added and removed, discs inserted (the block
# device is any path: an ISO image, a DVD folder), taken out, mounted, and
# ejects refused. Prints "ready" once it owns its name.
#   udisks-stand-in.py BUS_ADDRESS
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = "/org/freedesktop/UDisks2"
SERVICE = "org.freedesktop.UDisks2"
MANAGER = "org.freedesktop.DBus.ObjectManager"
PROPERTIES = "org.freedesktop.DBus.Properties"
DRIVE = "org.freedesktop.UDisks2.Drive"
BLOCK = "org.freedesktop.UDisks2.Block"
FILESYSTEM = "org.freedesktop.UDisks2.Filesystem"
CONTROL = "org.lumbrel.StandIn"


def props(values):
    return dbus.Dictionary(values, signature="sv")


def bytestring(text):
    return dbus.ByteArray(text.encode() + b"\0")


class Managed(dbus.service.Object):
    """An object with interfaces and properties, told to the manager."""

    def __init__(self, manager, path, interfaces):
        super().__init__(manager.bus, path)
        self.manager = manager
        self.path = path
        self.interfaces = interfaces  # name -> dict of properties

    def change(self, interface, values):
        self.interfaces[interface].update(values)
        self.PropertiesChanged(interface, props(values), dbus.Array([], signature="s"))

    def add_interface(self, interface, values):
        self.interfaces[interface] = dict(values)
        self.manager.InterfacesAdded(self.path, dbus.Dictionary({interface: props(values)}, signature="sa{sv}"))

    def remove_interface(self, interface):
        if self.interfaces.pop(interface, None) is not None:
            self.manager.InterfacesRemoved(self.path, dbus.Array([interface], signature="s"))

    def managed(self):
        return dbus.Dictionary({name: props(values) for name, values in self.interfaces.items()}, signature="sa{sv}")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.interfaces[interface][name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return props(self.interfaces.get(interface, {}))

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


class Drive(Managed):
    def __init__(self, manager, ident):
        super().__init__(manager, f"{ROOT}/drives/{ident}", {
            DRIVE: {
                "MediaCompatibility": dbus.Array(["optical_cd", "optical_dvd"], signature="s"),
                "MediaRemovable": dbus.Boolean(True),
                "Ejectable": dbus.Boolean(True),
                "MediaAvailable": dbus.Boolean(False),
                "Media": "",
                "Optical": dbus.Boolean(False),
                "OpticalBlank": dbus.Boolean(False),
                "OpticalNumTracks": dbus.UInt32(0),
                "OpticalNumDataTracks": dbus.UInt32(0),
                "OpticalNumAudioTracks": dbus.UInt32(0),
            }})
        self.ident = ident

    @dbus.service.method(DRIVE, in_signature="a{sv}", out_signature="")
    def Eject(self, options):
        self.manager.calls.append(f"Eject {self.ident}")
        if self.manager.refusal:
            raise dbus.exceptions.DBusException(self.manager.refusal[1], name=self.manager.refusal[0])
        block = self.manager.blocks[self.ident]
        if block.interfaces.get(FILESYSTEM, {}).get("MountPoints"):
            raise dbus.exceptions.DBusException("the disc is mounted", name="org.freedesktop.UDisks2.Error.Failed")
        self.manager.take_out(self.ident)


class Block(Managed):
    def __init__(self, manager, ident, device, drive):
        super().__init__(manager, f"{ROOT}/block_devices/{ident}", {
            BLOCK: {
                "Device": bytestring(device),
                "PreferredDevice": bytestring(device),
                "Drive": dbus.ObjectPath(drive.path),
                "Size": dbus.UInt64(0),
                "IdUsage": "",
                "IdType": "",
                "IdLabel": "",
            }})
        self.ident = ident

    @dbus.service.method(FILESYSTEM, in_signature="a{sv}", out_signature="")
    def Unmount(self, options):
        self.manager.calls.append(f"Unmount {self.ident}")
        self.change(FILESYSTEM, {"MountPoints": dbus.Array([], signature="ay")})


class Manager(dbus.service.Object):
    def __init__(self, connection):
        super().__init__(connection, ROOT)
        self.bus = connection
        self.drives = {}
        self.blocks = {}
        self.calls = []
        self.refusal = None

    def take_out(self, ident):
        block = self.blocks[ident]
        block.remove_interface(FILESYSTEM)
        block.change(BLOCK, {"IdUsage": "", "IdType": "", "IdLabel": "", "Size": dbus.UInt64(0)})
        self.drives[ident].change(DRIVE, {
            "MediaAvailable": dbus.Boolean(False), "Media": "", "Optical": dbus.Boolean(False),
            "OpticalNumTracks": dbus.UInt32(0), "OpticalNumDataTracks": dbus.UInt32(0)})

    @dbus.service.method(MANAGER, in_signature="", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        objects = list(self.drives.values()) + list(self.blocks.values())
        return dbus.Dictionary({o.path: o.managed() for o in objects}, signature="oa{sa{sv}}")

    @dbus.service.signal(MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass

    @dbus.service.signal(MANAGER, signature="oas")
    def InterfacesRemoved(self, path, interfaces):
        pass


class Control(dbus.service.Object):
    def __init__(self, connection, manager):
        super().__init__(connection, "/org/lumbrel/StandIn")
        self.manager = manager

    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def AddDrive(self, ident, device):
        m = self.manager
        drive = Drive(m, ident)
        block = Block(m, ident, device, drive)
        m.drives[ident], m.blocks[ident] = drive, block
        m.InterfacesAdded(drive.path, drive.managed())
        m.InterfacesAdded(block.path, block.managed())

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def RemoveDrive(self, ident):
        m = self.manager
        for objects in (m.blocks, m.drives):
            managed = objects.pop(ident)
            m.InterfacesRemoved(managed.path, dbus.Array(list(managed.interfaces), signature="s"))
            managed.remove_from_connection()

    # media: UDisks2's kind of disc ("optical_dvd", "optical_cd"); type: its
    # file system ("udf"), empty for none.
    @dbus.service.method(CONTROL, in_signature="ssss", out_signature="")
    def Insert(self, ident, label, media, filesystem):
        m = self.manager
        m.drives[ident].change(DRIVE, {
            "MediaAvailable": dbus.Boolean(True), "Media": media, "Optical": dbus.Boolean(True),
            "OpticalNumTracks": dbus.UInt32(1), "OpticalNumDataTracks": dbus.UInt32(1 if filesystem else 0)})
        block = m.blocks[ident]
        block.change(BLOCK, {"IdUsage": "filesystem" if filesystem else "", "IdType": filesystem, "IdLabel": label,
                             "Size": dbus.UInt64(1 << 20)})
        if filesystem:
            block.add_interface(FILESYSTEM, {"MountPoints": dbus.Array([], signature="ay")})

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def TakeOut(self, ident):
        self.manager.take_out(ident)

    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def Mount(self, ident, point):
        self.manager.blocks[ident].change(FILESYSTEM, {"MountPoints": dbus.Array([bytestring(point)], signature="ay")})

    # An empty name: ejects go through again.
    @dbus.service.method(CONTROL, in_signature="ss", out_signature="")
    def RefuseEjects(self, name, message):
        self.manager.refusal = (name, message) if name else None

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Calls(self):
        return dbus.Array(self.manager.calls, signature="s")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    connection = dbus.bus.BusConnection(sys.argv[1])
    manager = Manager(connection)
    control = Control(connection, manager)
    names = [dbus.service.BusName(SERVICE, connection), dbus.service.BusName(CONTROL, connection)]
    print("ready", flush=True)
    loop = GLib.MainLoop()
    connection.call_on_disconnection(lambda _: loop.quit())
    loop.run()
    del names, control


if __name__ == "__main__":
    main()
