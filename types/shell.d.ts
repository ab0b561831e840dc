// Typed declarations of the page API that the launcher gives every page: the public object
// `window.__SHELL__` and the bridge globals a page may use. Game and front-end developers
// reference this file; `scripts/test` checks it against types/sample/.
//
// One section per namespace, in the order of `ShellApi` below. A namespace that is added to the
// page API adds its interface here and its member to `ShellApi`.

export {};

declare global {
  // ---- core ----------------------------------------------------------------

  namespace ShellCore {
    /** Options of a call: extra request headers. */
    interface InvokeOptions {
      headers?: Record<string, string> | Headers;
    }

    /** The arguments of a call: an object of named arguments, or raw bytes. */
    type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | Uint8Array;

    /** Receives the messages a command streams to the page, in sending order. */
    class Channel<T = unknown> {
      constructor(onmessage?: (response: T) => void);
      readonly id: number;
      onmessage: (response: T) => void;
      cleanupCallback(): void;
      toJSON(): string;
    }

    /** A native object the core keeps for this page, under a resource id. */
    class Resource {
      constructor(rid: number);
      readonly rid: number;
      close(): Promise<void>;
    }

    class PluginListener {
      constructor(plugin: string, event: string, channelId: number);
      plugin: string;
      event: string;
      channelId: number;
      unregister(): Promise<void>;
    }

    interface Namespace {
      invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
      transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
      convertFileSrc(filePath: string, protocol?: string): string;
      isShell(): boolean;
      checkPermissions<T>(plugin: string): Promise<T>;
      requestPermissions<T>(plugin: string): Promise<T>;
      readonly SERIALIZE_TO_IPC_FN: '__SHELL_TO_IPC_KEY__';
      Channel: typeof Channel;
      Resource: typeof Resource;
      PluginListener: typeof PluginListener;
      addPluginListener<T>(
        plugin: string,
        event: string,
        callback: (payload: T) => void
      ): Promise<PluginListener>;
    }
  }

  // ---- opener ----------------------------------------------------------------

  namespace ShellOpener {
    interface Namespace {
      /**
       * Opens a link with the desktop's handler for its scheme (or with the program named by
       * `openWith`, when the opener scope admits it). Resolves once the desktop accepted it;
       * rejects with the refusal text ("Not allowed to open url ...") or the system's error.
       */
      openUrl(url: string | URL, openWith?: string): Promise<void>;
      /** Opens a file or folder with its default application, or with `openWith`. */
      openPath(path: string, openWith?: string): Promise<void>;
      /** Shows the folders of the given files in the file manager, with the files selected. */
      revealItemInDir(path: string | string[]): Promise<void>;
    }
  }

  // ---- the public API object -------------------------------------------------

  interface ShellApi {
    readonly core: ShellCore.Namespace;
    /** Added by the second public API script, after the rest of the object. */
    readonly opener: ShellOpener.Namespace;
  }

  // ---- bridge globals ----------------------------------------------------------

  interface ShellInternals {
    readonly plugins: Record<string, unknown>;
    readonly metadata: {
      readonly currentWindow: { readonly label: string };
      readonly currentWebview: { readonly label: string };
    };
    invoke<T>(cmd: string, args?: ShellCore.InvokeArgs, options?: ShellCore.InvokeOptions): Promise<T>;
    transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
    unregisterCallback(id: number): void;
    runCallback(id: number, data: unknown): void;
    convertFileSrc(filePath: string, protocol?: string): string;
  }

  interface Window {
    __SHELL__: ShellApi;
    readonly __SHELL_INTERNALS__: ShellInternals;
    readonly isShell: true;
  }
  var __SHELL__: ShellApi;
  /** The opener namespace, also where `__SHELL__` is absent. */
  var __SHELL_PLUGIN_OPENER__: ShellOpener.Namespace;
}
